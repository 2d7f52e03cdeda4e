// The bundle and the renderer on the same files: each case writes an image file, renders it with
// the built `smeartrace render`, and renders the same pixels through the bundle in our test host
// (the path given as the same path data, through the bundle's "Set path from data" button), and
// the two outputs must agree bit for bit: colour under zero alpha by default and kept, in 8 bits
// and in float, and a premultiplied 16-bit TIFF (one premultiplication rule for both).
#include <gtest/gtest.h>

#include <OpenImageIO/imageio.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "bundle_renders.h"
#include "ofx_test_host.h"

namespace smeartrace::ofx_host {
namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 40;
constexpr int kHeight = 30;
constexpr char kPathData[] = "M 4 15 C 14 3 26 27 36 14";

struct FileCase {
  const char* name;
  const char* file;  // input and output name, by extension
  Depth depth;
  bool associated;  // colour stored premultiplied
  bool keep_hidden_colour;
};

OIIO::TypeDesc TypeOf(Depth d) {
  return d == Depth::kByte ? OIIO::TypeDesc::UINT8 : d == Depth::kShort ? OIIO::TypeDesc::UINT16 : OIIO::TypeDesc::FLOAT;
}

// RGBA rows from the top, as files hold them: an opaque gradient on the left, a soft edge, and
// beyond it alpha 0 over colour; premultiplied (colour never above alpha) when `associated`.
std::vector<unsigned char> Pixels(const FileCase& c) {
  const int cb = static_cast<int>(c.depth);
  std::vector<unsigned char> bytes(static_cast<size_t>(kWidth) * kHeight * 4 * cb);
  const double full = c.depth == Depth::kByte ? 255.0 : c.depth == Depth::kShort ? 65535.0 : 1.0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      double rgba[4];
      if (x < 18) {
        rgba[0] = x / 18.0, rgba[1] = y / 30.0, rgba[2] = 0.45, rgba[3] = 1.0;
      } else if (x < 22) {
        rgba[0] = 0.2, rgba[1] = 0.3, rgba[2] = 0.4, rgba[3] = c.depth == Depth::kFloat ? 0.001 : 0.3;
      } else {
        rgba[0] = 0.7, rgba[1] = 0.4, rgba[2] = 0.9, rgba[3] = 0.0;
      }
      if (c.associated) {
        // Light at zero alpha is no colour in a premultiplied file; keep some colour under alpha.
        if (rgba[3] == 0.0) rgba[3] = 0.55 + 0.01 * ((x * 7 + y * 3) % 40);
        for (int i = 0; i < 3; ++i) rgba[i] *= rgba[3];
      }
      unsigned char* p = &bytes[(static_cast<size_t>(y) * kWidth + x) * 4 * cb];
      for (int i = 0; i < 4; ++i) {
        if (c.depth == Depth::kFloat) {
          const float v = static_cast<float>(rgba[i]);
          std::memcpy(p + i * cb, &v, 4);
        } else if (c.depth == Depth::kShort) {
          const uint16_t v = static_cast<uint16_t>(rgba[i] * full + 0.5);
          std::memcpy(p + i * cb, &v, 2);
        } else {
          p[i] = static_cast<unsigned char>(rgba[i] * full + 0.5);
        }
      }
    }
  return bytes;
}

void Write(const std::string& file, const FileCase& c, const std::vector<unsigned char>& bytes) {
  std::unique_ptr<OIIO::ImageOutput> out = OIIO::ImageOutput::create(file);
  ASSERT_TRUE(out) << OIIO::geterror();
  OIIO::ImageSpec spec(kWidth, kHeight, 4, TypeOf(c.depth));
  spec.alpha_channel = 3;
  if (!c.associated) spec.attribute("oiio:UnassociatedAlpha", 1);
  ASSERT_TRUE(out->open(file, spec)) << out->geterror();
  ASSERT_TRUE(out->write_image(TypeOf(c.depth), bytes.data())) << out->geterror();
  ASSERT_TRUE(out->close());
}

// Every channel as stored (no association applied), rows from the top.
std::vector<unsigned char> Read(const std::string& file, Depth depth) {
  OIIO::ImageSpec config;
  config.attribute("oiio:UnassociatedAlpha", 1);
  std::unique_ptr<OIIO::ImageInput> in = OIIO::ImageInput::open(file, &config);
  if (!in) return {};
  const OIIO::ImageSpec& spec = in->spec();
  if (spec.width != kWidth || spec.height != kHeight || spec.nchannels != 4) return {};
  std::vector<unsigned char> bytes(static_cast<size_t>(kWidth) * kHeight * 4 * static_cast<int>(depth));
  if (!in->read_image(0, 0, 0, 4, TypeOf(depth), bytes.data())) return {};
  return bytes;
}

// The renderer's output for the case.
std::vector<unsigned char> RendererOutput(const fs::path& dir, const FileCase& c) {
  const std::string in = (dir / (std::string("in.") + c.file)).string();
  const std::string out = (dir / (std::string("out.") + c.file)).string();
  const std::string command = std::string("'") + SMEARTRACE_RENDERER + "' render '" + in + "' -o '" + out +
                              "' --path '" + kPathData + "' --blur-amount 3 --samples 20" +
                              (c.keep_hidden_colour ? " --keep-hidden-colour" : "") + " > '" +
                              (dir / "log.txt").string() + "' 2>&1";
  if (std::system(command.c_str()) != 0) {
    ADD_FAILURE() << "the renderer failed: " << command;
    return {};
  }
  return Read(out, c.depth);
}

// The bundle's output for the same pixels, rows from the top.
std::vector<unsigned char> BundleOutput(const FileCase& c, const std::vector<unsigned char>& file_pixels) {
  OfxTestHost host;
  std::string error;
  if (!host.Open(SMEARTRACE_OFX_BUNDLE, error) || !host.LoadAndDescribe(error)) {
    ADD_FAILURE() << error;
    return {};
  }
  const OfxRectI bounds{0, 0, kWidth, kHeight};
  const size_t row = static_cast<size_t>(kWidth) * 4 * static_cast<int>(c.depth);
  auto source = std::make_shared<Image>(c.depth, bounds);
  source->premultiplied = c.associated;
  for (int y = 0; y < kHeight; ++y) std::memcpy(source->Pixel(0, kHeight - 1 - y), &file_pixels[y * row], row);
  auto output = std::make_shared<Image>(c.depth, bounds);
  output->premultiplied = c.associated;
  Effect* e = nullptr;
  if (host.CreateInstance(kContextFilter, &e) != kOfxStatOK) {
    ADD_FAILURE() << "no instance";
    return {};
  }
  host.Connect(e, kSourceClip, source, CanonicalRod(bounds, 1));
  host.Connect(e, kOutputClip, output, CanonicalRod(bounds, 1));
  Controls controls;
  controls.blur_amount = 3;
  controls.samples = 20;
  controls.keep_hidden_colour = c.keep_hidden_colour;
  SetControlsAndPath(host, e, controls, {}, false);
  e->SetText("path_data", kPathData);
  host.ChangeParam(e, "path_data");
  host.ChangeParam(e, "path_from_data");
  EXPECT_EQ(e->param("path_vertex_count")->value, std::vector<double>{2});
  EXPECT_EQ(host.Render(e, 0, 1, 1, bounds), kOfxStatOK);
  EXPECT_TRUE(host.messages.empty()) << host.messages[0].text;
  host.DestroyInstance(e);
  std::vector<unsigned char> top_down(row * kHeight);
  for (int y = 0; y < kHeight; ++y) std::memcpy(&top_down[y * row], output->Pixel(0, kHeight - 1 - y), row);
  return top_down;
}

TEST(OfxAndRenderer, AgreeBitForBitOnTheSameFiles) {
  const FileCase cases[] = {
      {"8-bit PNG, hidden colour by default", "png", Depth::kByte, false, false},
      {"8-bit PNG, hidden colour kept", "png", Depth::kByte, false, true},
      {"float TIFF, hidden colour by default", "tif", Depth::kFloat, false, false},
      {"float TIFF, hidden colour kept", "tif", Depth::kFloat, false, true},
      {"premultiplied 16-bit TIFF", "tif", Depth::kShort, true, false},
  };
  const fs::path dir = fs::temp_directory_path() / ("smeartrace-ofx-agreement-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  for (const FileCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<unsigned char> pixels = Pixels(c);
    Write((dir / (std::string("in.") + c.file)).string(), c, pixels);
    const std::vector<unsigned char> stored = Read((dir / (std::string("in.") + c.file)).string(), c.depth);
    ASSERT_EQ(stored, pixels) << "the input file does not hold the pixels as written";
    const std::vector<unsigned char> renderer = RendererOutput(dir, c);
    ASSERT_FALSE(renderer.empty());
    EXPECT_NE(renderer, pixels) << "the case does not smear";
    const std::vector<unsigned char> bundle = BundleOutput(c, pixels);
    size_t differing = 0;
    for (size_t i = 0; i < bundle.size() && i < renderer.size(); ++i) differing += bundle[i] != renderer[i];
    EXPECT_TRUE(bundle == renderer) << differing << " of " << renderer.size() << " bytes differ";
  }
  fs::remove_all(dir);
}

}  // namespace
}  // namespace smeartrace::ofx_host
