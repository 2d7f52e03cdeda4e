// placeholder until the engine lands: copies input to output.
#include <cstring>
#include "smeartrace_engine.h"
namespace smeartrace {
template <PixelDepth Depth>
void RunBlurEngine(const ProgressCallback&, std::span<const PF_PathVertex>, const ImageView& in, const ImageView& out,
                   const BlurSettings&) {
  for (int32_t y = 0; y < out.height; ++y)
    std::memcpy(static_cast<char*>(out.base) + (std::ptrdiff_t)y * out.stride,
                static_cast<const char*>(in.base) + (std::ptrdiff_t)y * in.stride, (size_t)out.width * BytesPerPixel(Depth));
}
template void RunBlurEngine<PixelDepth::kArgb8>(const ProgressCallback&, std::span<const PF_PathVertex>, const ImageView&, const ImageView&, const BlurSettings&);
template void RunBlurEngine<PixelDepth::kArgb16>(const ProgressCallback&, std::span<const PF_PathVertex>, const ImageView&, const ImageView&, const BlurSettings&);
template void RunBlurEngine<PixelDepth::kArgbFloat>(const ProgressCallback&, std::span<const PF_PathVertex>, const ImageView&, const ImageView&, const BlurSettings&);
void RunBlurEngine(PixelDepth d, const ProgressCallback& p, std::span<const PF_PathVertex> v, const ImageView& i, const ImageView& o, const BlurSettings& s) {
  switch (d) { case PixelDepth::kArgb8: return RunBlurEngine<PixelDepth::kArgb8>(p, v, i, o, s);
    case PixelDepth::kArgb16: return RunBlurEngine<PixelDepth::kArgb16>(p, v, i, o, s);
    case PixelDepth::kArgbFloat: return RunBlurEngine<PixelDepth::kArgbFloat>(p, v, i, o, s); }
}
}
