// Which of a file's channels the effect uses, by their names, and which are carried apart.
#include <gtest/gtest.h>

#include "images/extra_channels.h"

namespace smeartrace::cli {
namespace {

TEST(ExtraChannels, TheEffectUsesColourAndAlphaByName) {
  const struct {
    const char* name;
    std::vector<std::string> channels;
    int alpha;               // as OpenImageIO reports it
    std::vector<int> rgb;    // expected
    std::vector<int> extra;  // expected
  } cases[] = {
      {"Rgba", {"R", "G", "B", "A"}, 3, {0, 1, 2}, {}},
      {"DepthAndAnAov", {"R", "G", "B", "A", "Z", "diffuse.R", "diffuse.G"}, 3, {0, 1, 2}, {4, 5, 6}},
      {"GreyWithDepth", {"Y", "Z"}, -1, {0, 0, 0}, {1}},
      {"GreyAlphaAndALayer", {"Y", "A", "spec.Y"}, 1, {0, 0, 0}, {2}},
      {"ColourAfterALayer", {"diffuse.R", "R", "G", "B"}, -1, {1, 2, 3}, {0}},
      // A layer's colour by name, whatever the order (OpenEXR sorts channels by name).
      {"OnlyLayers", {"diffuse.B", "diffuse.G", "diffuse.R"}, -1, {2, 1, 0}, {}},
      {"TwoLayersTheFirstWithColour", {"a.Z", "beauty.A", "beauty.B", "beauty.G", "beauty.R", "spec.R"}, 1,
       {4, 3, 2}, {0, 5}},
      {"OneUnnamedChannel", {"channel0"}, -1, {0, 0, 0}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    OIIO::ImageSpec spec(4, 4, static_cast<int>(c.channels.size()), OIIO::TypeDesc::HALF);
    spec.channelnames = c.channels;
    spec.alpha_channel = c.alpha;
    const ChannelChoice choice = ChooseChannels(spec);
    EXPECT_EQ(std::vector<int>(choice.rgb, choice.rgb + 3), c.rgb);
    EXPECT_EQ(choice.alpha, c.alpha);
    EXPECT_EQ(choice.extra, c.extra);
    EXPECT_EQ(choice.used.size() + choice.extra.size(), c.channels.size());
  }
}

}  // namespace
}  // namespace smeartrace::cli
