// Runs the engine on one scene read from stdin and writes the raw output pixels to stdout.
// compare_engine.py feeds it scenes and compares the bytes with its own float32 reference; the
// driver only lays the images out in memory (padded or bottom-up rows) and checks the padding.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "smeartrace_engine.h"

namespace {

using smeartrace::BlurSettings;
using smeartrace::ImageView;
using smeartrace::PF_PathVertex;
using smeartrace::PixelDepth;

// The first four bytes of every scene must equal these; Main rejects anything else before reading
// the header.
constexpr char kMagic[4] = {'S', 'T', 'R', 'C'};
// Both buffers are filled with this byte before the engine runs, so padding bytes and the spare
// byte at the end of each storage can later be checked for writes.
constexpr unsigned char kFill = 0xA5;  // marks bytes the engine must never write

// Sequential reader over the scene bytes (native byte order, as written by the Python side).
class SceneReader {
 public:
  // Only a reference is kept, so the byte vector must outlive the reader; Main's local vector
  // does.
  explicit SceneReader(const std::vector<unsigned char>& bytes) : bytes_(bytes) {}

  template <typename T>
  T Get() {
    T value;
    Take(&value, sizeof value);
    return value;
  }

  void Take(void* dst, size_t n) {
    // Written as a subtraction because pos_ never exceeds the size, so n + pos_ cannot overflow
    // here.
    if (n > bytes_.size() - pos_) throw std::runtime_error("scene is truncated");
    std::memcpy(dst, bytes_.data() + pos_, n);
    pos_ += n;
  }

  bool AtEnd() const { return pos_ == bytes_.size(); }

 private:
  const std::vector<unsigned char>& bytes_;
  size_t pos_ = 0;
};

// Reads 64 KiB chunks until fread returns 0, then uses ferror to tell a read failure apart from
// end of input.
std::vector<unsigned char> ReadAll(FILE* in) {
  std::vector<unsigned char> bytes;
  unsigned char chunk[1 << 16];
  size_t got;
  while ((got = std::fread(chunk, 1, sizeof chunk, in)) > 0) bytes.insert(bytes.end(), chunk, chunk + got);
  if (std::ferror(in)) throw std::runtime_error("cannot read the scene");
  return bytes;
}

// An image in its own buffer, rows either top-down with padding (positive stride) or bottom-up
// (negative stride), so that the engine's use of the stride is exercised.
struct Buffer {
  std::vector<unsigned char> storage;
  ImageView view;
  int32_t row_bytes = 0;
  int32_t abs_stride = 0;

  // Storage holds abs_stride * height bytes plus one spare byte. For example, row_bytes 8, padding
  // 40 and height 3 give a stride of 48 and 145 bytes; the spare byte is checked after the run.
  Buffer(int32_t width, int32_t height, PixelDepth depth, int32_t padding, bool bottom_up) {
    row_bytes = width * smeartrace::BytesPerPixel(depth);
    abs_stride = row_bytes + padding;
    storage.assign(static_cast<size_t>(abs_stride) * static_cast<size_t>(height) + 1, kFill);
    unsigned char* base = storage.data();
    // For bottom-up rows the view's base is the last row in memory and its stride is negative.
    // With a stride of 48 and height 3, the base sits at offset 96 and Row(2) is at offset 0. The
    // height > 0 test keeps height - 1 from going negative.
    if (bottom_up && height > 0) base += static_cast<size_t>(abs_stride) * static_cast<size_t>(height - 1);
    view = ImageView{base, bottom_up ? -abs_stride : abs_stride, width, height, depth};
  }

  unsigned char* Row(int32_t y) const {
    return static_cast<unsigned char*>(view.base) + static_cast<ptrdiff_t>(y) * view.stride;
  }
};

// Turns the runtime depth into the engine's template argument and passes an empty progress
// callback.
template <PixelDepth Depth>
void Run(std::span<const PF_PathVertex> vertices, const ImageView& in, const ImageView& out,
         const BlurSettings& settings) {
  smeartrace::RunBlurEngine<Depth>(smeartrace::ProgressCallback{}, vertices, in, out, settings);
}

int Main() {
  const std::vector<unsigned char> bytes = ReadAll(stdin);
  SceneReader reader(bytes);

  char magic[4];
  reader.Take(magic, sizeof magic);
  if (std::memcmp(magic, kMagic, sizeof magic) != 0) throw std::runtime_error("not a scene (bad magic)");

  // The header fields are read in the same order the Python side writes them.
  const int32_t depth_code = reader.Get<int32_t>();
  const int32_t width = reader.Get<int32_t>();
  const int32_t height = reader.Get<int32_t>();
  const int32_t in_width = reader.Get<int32_t>();
  const int32_t in_height = reader.Get<int32_t>();
  const int32_t input_bottom_up = reader.Get<int32_t>();
  const int32_t vertex_count = reader.Get<int32_t>();

  if (depth_code < 0 || depth_code > 2) throw std::runtime_error("unknown depth code");
  // The input may be larger than the output but never smaller in either dimension. The 4096 caps
  // bound the buffer sizes.
  if (width < 0 || height < 0 || in_width < width || in_height < height || width > 4096 || height > 4096 ||
      in_width > 4096 || in_height > 4096)
    throw std::runtime_error("bad image size");
  if (vertex_count < 0 || vertex_count > 10000) throw std::runtime_error("bad vertex count");
  const auto depth = static_cast<PixelDepth>(depth_code);

  BlurSettings settings;
  settings.samples = reader.Get<int32_t>();
  settings.amount = reader.Get<float>();
  settings.taper = reader.Get<float>();
  settings.start_blur = reader.Get<float>();
  settings.end_blur = reader.Get<float>();
  settings.start_fall_off = reader.Get<float>();
  settings.end_fall_off = reader.Get<float>();
  // Flags are int32 values, and any nonzero value counts as true.
  settings.bidirectional = reader.Get<int32_t>() != 0;
  settings.not_reversed = reader.Get<int32_t>() != 0;
  settings.dynamic_sampling = reader.Get<int32_t>() != 0;
  settings.smoothness = reader.Get<float>();
  settings.ignore_alpha = reader.Get<int32_t>() != 0;

  std::vector<PF_PathVertex> vertices(static_cast<size_t>(vertex_count));
  for (PF_PathVertex& v : vertices) {
    v.x = reader.Get<double>();
    v.y = reader.Get<double>();
    v.tan_in_x = reader.Get<double>();
    v.tan_in_y = reader.Get<double>();
    v.tan_out_x = reader.Get<double>();
    v.tan_out_y = reader.Get<double>();
  }

  // Only row_bytes of each input row are filled from the scene, so the 40 padding bytes keep the
  // fill byte.
  Buffer input(in_width, in_height, depth, 40, input_bottom_up != 0);
  for (int32_t y = 0; y < in_height; ++y) reader.Take(input.Row(y), static_cast<size_t>(input.row_bytes));
  if (!reader.AtEnd()) throw std::runtime_error("trailing bytes after the scene");
  // The snapshot covers the padding and the spare byte too, so any write anywhere in the input
  // storage is caught.
  const std::vector<unsigned char> input_before = input.storage;

  Buffer output(width, height, depth, 24, false);
  switch (depth) {
    case PixelDepth::kArgb8: Run<PixelDepth::kArgb8>(vertices, input.view, output.view, settings); break;
    case PixelDepth::kArgb16: Run<PixelDepth::kArgb16>(vertices, input.view, output.view, settings); break;
    case PixelDepth::kArgbFloat: Run<PixelDepth::kArgbFloat>(vertices, input.view, output.view, settings); break;
  }

  if (input.storage != input_before) throw std::runtime_error("the engine wrote into its input");
  // Every byte between a row's pixels and the next row must still hold the fill byte.
  for (int32_t y = 0; y < height; ++y) {
    const unsigned char* pad = output.Row(y) + output.row_bytes;
    for (int32_t i = 0; i < output.abs_stride - output.row_bytes; ++i)
      if (pad[i] != kFill) throw std::runtime_error("the engine wrote past the end of output row " + std::to_string(y));
  }
  if (output.storage.back() != kFill) throw std::runtime_error("the engine wrote past the output image");

  // Rows go out top-down and packed, with no padding, so the reference compares pixel bytes only.
  for (int32_t y = 0; y < height; ++y)
    if (std::fwrite(output.Row(y), 1, static_cast<size_t>(output.row_bytes), stdout) !=
        static_cast<size_t>(output.row_bytes))
      throw std::runtime_error("cannot write the output");
  if (std::fflush(stdout) != 0) throw std::runtime_error("cannot write the output");
  return 0;
}

}  // namespace

// Any failure prints its message to stderr and exits with code 2.
int main() {
  try {
    return Main();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "engine_driver: %s\n", e.what());
    return 2;
  }
}
