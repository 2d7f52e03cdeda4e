// Pixels are moved channel by channel through byte offsets in the native layout, where each
// channel has its own size (a half RGBA beside a float depth is common in EXR files); only the
// used channels go through OpenImageIO's conversion, the extra ones are copied as bytes.
#include "extra_channels.h"

#include <algorithm>
#include <cstring>

namespace smeartrace::cli {
namespace {

// Returns the first channel with exactly this name (case matters), or -1; the size check guards a
// spec whose name list is shorter than nchannels.
int Find(const OIIO::ImageSpec& spec, const char* name) {
  for (int c = 0; c < spec.nchannels; ++c) {
    const size_t i = static_cast<size_t>(c);
    if (i < spec.channelnames.size() && spec.channelnames[i] == name) return c;
  }
  return -1;
}

// Byte offsets of each channel within a native pixel, and the pixel's size.
std::vector<size_t> ChannelOffsets(const OIIO::ImageSpec& spec, size_t& pixel_bytes) {
  std::vector<size_t> offsets;
  pixel_bytes = 0;
  // Sizes accumulate per channel: half R, G, B, A and a float Z give offsets 0, 2, 4, 6, 8 and 12
  // bytes per pixel.
  for (int c = 0; c < spec.nchannels; ++c) {
    offsets.push_back(pixel_bytes);
    pixel_bytes += spec.channelformat(c).size();
  }
  return offsets;
}

// The first layer, in the file's channel order, with channels LAYER.R, LAYER.G and LAYER.B
// (a multilayer file such as "ViewLayer.Combined.R"), and its LAYER.A when it has one.
struct Layer {
  int r = -1, g = -1, b = -1, a = -1;
};
Layer ColourLayer(const OIIO::ImageSpec& spec) {
  for (const std::string& name : spec.channelnames) {
    if (name.size() < 3 || !name.ends_with(".R")) continue;
    // For "ViewLayer.Combined.R" the layer keeps its dot, "ViewLayer.Combined.", so the lookups
    // ask for "ViewLayer.Combined.G" and so on; a layer lacking G or B is passed over and the
    // search goes on.
    const std::string layer = name.substr(0, name.size() - 1);
    Layer found{Find(spec, (layer + "R").c_str()), Find(spec, (layer + "G").c_str()), Find(spec, (layer + "B").c_str()),
                Find(spec, (layer + "A").c_str())};
    if (found.g >= 0 && found.b >= 0) return found;
  }
  return {};
}

}  // namespace

bool HoldsColour(const OIIO::ImageSpec& spec) {
  // Unlike ChooseChannels, a Y channel counts here even when it is the alpha channel.
  return (Find(spec, "R") >= 0 && Find(spec, "G") >= 0 && Find(spec, "B") >= 0) || Find(spec, "Y") >= 0 ||
         ColourLayer(spec).r >= 0;
}

ChannelChoice ChooseChannels(const OIIO::ImageSpec& spec) {
  ChannelChoice choice;
  // An alpha index outside the channels is treated as no alpha.
  choice.alpha = spec.alpha_channel >= 0 && spec.alpha_channel < spec.nchannels ? spec.alpha_channel : -1;
  const int r = Find(spec, "R"), g = Find(spec, "G"), b = Find(spec, "B"), y = Find(spec, "Y");
  if (r >= 0 && g >= 0 && b >= 0) {
    choice.rgb[0] = r, choice.rgb[1] = g, choice.rgb[2] = b;
  } else if (y >= 0 && y != choice.alpha) {
    choice.rgb[0] = choice.rgb[1] = choice.rgb[2] = y;
  } else if (const Layer layer = ColourLayer(spec); layer.r >= 0) {
    choice.rgb[0] = layer.r, choice.rgb[1] = layer.g, choice.rgb[2] = layer.b;
    // The layer's own alpha replaces the spec's, and is -1 when the layer has no A.
    choice.alpha = layer.a;
  } else {
    std::vector<int> colour;
    for (int c = 0; c < spec.nchannels && colour.size() < 3; ++c) {
      if (c != choice.alpha) colour.push_back(c);
    }
    // One or two non-alpha channels repeat the first as grey; none at all (a lone alpha channel)
    // falls back to channel 0.
    if (colour.size() < 3) colour.assign(3, colour.empty() ? 0 : colour[0]);  // grey
    std::copy(colour.begin(), colour.end(), choice.rgb);
  }
  // Each channel lands in exactly one list, once, even when grey uses it for all three colours.
  for (int c = 0; c < spec.nchannels; ++c) {
    const bool used = c == choice.rgb[0] || c == choice.rgb[1] || c == choice.rgb[2] || c == choice.alpha;
    (used ? choice.used : choice.extra).push_back(c);
  }
  return choice;
}

void SplitChannels(const OIIO::ImageSpec& spec, const ChannelChoice& choice, const unsigned char* native,
                   OIIO::TypeDesc type, std::vector<unsigned char>& used, std::vector<ExtraChannel>& extra) {
  size_t pixel_bytes = 0;
  const std::vector<size_t> offsets = ChannelOffsets(spec, pixel_bytes);
  const size_t count = static_cast<size_t>(spec.width) * static_cast<size_t>(spec.height);
  // Used channels are packed in file order, not red-green-blue order; RGBA in float gives 16 bytes
  // per pixel.
  const size_t out_pixel = choice.used.size() * type.size();
  used.assign(count * out_pixel, 0);
  for (size_t k = 0; k < choice.used.size(); ++k) {
    const int c = choice.used[k];
    const OIIO::TypeDesc from = spec.channelformat(c);
    // One channel of every pixel at a time, with strides over the interleaved layouts.
    OIIO::convert_image(1, spec.width, spec.height, 1, native + offsets[static_cast<size_t>(c)], from,
                        static_cast<OIIO::stride_t>(pixel_bytes), OIIO::AutoStride, OIIO::AutoStride,
                        used.data() + k * type.size(), type, static_cast<OIIO::stride_t>(out_pixel), OIIO::AutoStride,
                        OIIO::AutoStride);
  }
  extra.clear();
  for (const int c : choice.extra) {
    ExtraChannel channel{spec.channelnames[static_cast<size_t>(c)], spec.channelformat(c), {}};
    const size_t size = channel.type.size();
    channel.values.resize(count * size);
    const unsigned char* in = native + offsets[static_cast<size_t>(c)];
    // Extra channels keep their stored type and bytes, packed one value per pixel with no
    // conversion.
    for (size_t i = 0; i < count; ++i) std::memcpy(channel.values.data() + i * size, in + i * pixel_bytes, size);
    extra.push_back(std::move(channel));
  }
}

std::vector<unsigned char> AppendChannels(OIIO::ImageSpec& spec, OIIO::TypeDesc type,
                                          const std::vector<unsigned char>& pixels,
                                          const std::vector<ExtraChannel>& extra, size_t count) {
  // `pixels` must hold count times `own` bytes; the existing channels are all declared in `type`,
  // replacing any per-channel types the spec had.
  const size_t own = static_cast<size_t>(spec.nchannels) * type.size();
  spec.channelformats.assign(static_cast<size_t>(spec.nchannels), type);
  size_t pixel_bytes = own;
  for (const ExtraChannel& channel : extra) {
    spec.channelnames.push_back(channel.name);
    spec.channelformats.push_back(channel.type);
    pixel_bytes += channel.type.size();
  }
  spec.nchannels = static_cast<int>(spec.channelnames.size());
  // The last channel named "Z", appended or not, becomes the depth channel.
  for (size_t c = 0; c < spec.channelnames.size(); ++c) {
    if (spec.channelnames[c] == "Z") spec.z_channel = static_cast<int>(c);
  }

  std::vector<unsigned char> native(count * pixel_bytes);
  // Each output pixel is its own channels followed by each extra channel in order, matching the
  // names appended to the spec.
  for (size_t i = 0; i < count; ++i) {
    unsigned char* out = native.data() + i * pixel_bytes;
    std::memcpy(out, pixels.data() + i * own, own);
    out += own;
    for (const ExtraChannel& channel : extra) {
      const size_t size = channel.type.size();
      std::memcpy(out, channel.values.data() + i * size, size);
      out += size;
    }
  }
  return native;
}

// Only OpenEXR output receives the extra channels by name.
bool KeepsNamedChannels(const std::string& format) { return format == "openexr"; }

}  // namespace smeartrace::cli
