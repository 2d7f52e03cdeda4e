// Which of a file's channels the effect uses (red, green and blue, or grey, and alpha) and the
// rest (depth, AOVs such as diffuse.R, other layers): those are carried apart, each in its own
// channel type, and written back byte for byte where the output holds named channels.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include <OpenImageIO/imageio.h>

namespace smeartrace::cli {

// The channels the effect uses, as indices into the file's channels: red, green and blue (all
// three the same for grey) and alpha (-1: none). Channels named R, G and B are the colour when
// the file has all three, else a channel named Y is grey, else the first layer with LAYER.R,
// LAYER.G and LAYER.B (a multilayer file; its alpha is LAYER.A), else the first three channels
// that are not alpha (one or two of them: grey).
struct ChannelChoice {
  int rgb[3] = {0, 0, 0};
  int alpha = -1;
  std::vector<int> used;   // the colour and alpha channels, in the file's order
  std::vector<int> extra;  // every other channel, in the file's order
};
ChannelChoice ChooseChannels(const OIIO::ImageSpec& spec);

// Whether a part holds colour by name: R, G and B, or Y, or a layer's R, G and B.
bool HoldsColour(const OIIO::ImageSpec& spec);

// A channel the effect does not use: its values for every pixel, row by row, as stored.
struct ExtraChannel {
  std::string name;
  OIIO::TypeDesc type;
  std::vector<unsigned char> values;
};

// From pixels in the file's native layout (every channel in its own type, as OpenImageIO reads
// them with TypeUnknown): the used channels converted to `type` and packed in the file's order,
// and the extra channels as stored.
void SplitChannels(const OIIO::ImageSpec& spec, const ChannelChoice& choice, const unsigned char* native,
                   OIIO::TypeDesc type, std::vector<unsigned char>& used, std::vector<ExtraChannel>& extra);

// The channels `spec` already describes, in `type` (`pixels`, `count` pixels), followed by
// `extra`: the names and channel types are added to `spec`, and the pixels returned in that
// native layout.
std::vector<unsigned char> AppendChannels(OIIO::ImageSpec& spec, OIIO::TypeDesc type,
                                          const std::vector<unsigned char>& pixels,
                                          const std::vector<ExtraChannel>& extra, size_t count);

// Whether files of this OpenImageIO format keep channels by name (OpenEXR does; PNG and TIFF
// know only colour and alpha).
bool KeepsNamedChannels(const std::string& format);

}  // namespace smeartrace::cli
