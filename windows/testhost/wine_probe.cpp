// Smallest cross-built console program: shows that Wine starts our programs in the test prefix,
// that the static C++ runtime (threads included) works there, and that debug output is captured.
#include <windows.h>

#include <cstdio>
#include <thread>

int main() {
  int from_thread = 0;
  std::thread worker([&] { from_thread = 1; });
  worker.join();
  OutputDebugStringA("wine probe\n");
  std::printf("probe ran%s\n", from_thread ? "" : " without its thread");
  return from_thread ? 0 : 1;
}
