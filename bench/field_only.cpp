// Builds one 1080p direction field on one thread and nothing else, for counting its instructions
// where timing is too noisy: valgrind --tool=callgrind build/release/bench/field_only VERTICES CURVED
// (the wave of dense_path_bench.cpp, Smoothness 0, Samples 16; CURVED is 0 or 1).
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <vector>
#include "render_field.h"
using namespace smeartrace;
int main(int argc, char** argv) {
  if (argc < 3) return 2;
  const int n = atoi(argv[1]); const bool curved = atoi(argv[2]); const int w = 1920, h = 1080;
  std::vector<PF_PathVertex> path;
  const double x0 = 0.05 * w, span = 0.9 * w, amp = 0.3 * h, k = 6.0 * std::numbers::pi, step = 1.0 / (n - 1);
  for (int i = 0; i < n; ++i) { double s = i * step, x = x0 + span * s, y = 0.5 * h + amp * std::sin(k * s);
    double dx = span * step / 3.0, dy = amp * k * std::cos(k * s) * step / 3.0;
    path.push_back(curved ? PF_PathVertex{x, y, x - dx, y - dy, x + dx, y + dy} : PF_PathVertex{x,y,x,y,x,y}); }
  BlurSettings s; s.smoothness = 0.0f; s.samples = 16;
  ExecutionOptions o; o.threads = 1;
  DirectionField f = BuildRenderField(path, w, h, s, o);
  printf("%f\n", f.u[f.u.size() / 2]);
}
