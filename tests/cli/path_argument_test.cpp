// What --path says when its argument is not what it looks like: a mistyped file name, a folder,
// a device or a pipe, an image or other binary file (named by its kind, its bytes never
// printed), and a file of another extension that holds SVG, JSON or path data (after a UTF-8
// byte order mark too).
#include <sys/stat.h>

#include <fstream>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "cli_error.h"
#include "cli_test_support.h"
#include "paths/path_argument.h"

namespace smeartrace::cli {
namespace {

using namespace testing;

std::string ErrorOf(const std::string& argument, const std::optional<std::string>& id = std::nullopt) {
  try {
    LoadPath(argument, id);
  } catch (const CliError& e) {
    return e.what();
  }
  return "(no error)";
}

TEST(PathArgument, NamesThatAreNoFileSaySo) {
  ScratchDir dir;
  std::filesystem::create_directory(dir.path() / "masks");
  ASSERT_EQ(mkfifo((dir / "pipe").c_str(), 0600), 0);
  const struct {
    std::string argument;
    std::string message;
  } cases[] = {
      {"masks.sv", "cannot read path file masks.sv: no such file"},
      {"MASK.Json5", "cannot read path file MASK.Json5: no such file"},
      {"shots/mask", "cannot read path file shots/mask: no such file"},
      {dir / "masks", "cannot read path file " + dir / "masks" + ": it is a directory"},
      {"/dev/null", "cannot read path file /dev/null: it is a device, not a file"},
      {dir / "pipe", "cannot read path file " + dir / "pipe" + ": it is a pipe, not a file"},
      // Neither an extension nor a slash: bad path data, as before.
      {"mask", "bad path data at column 1: \"mask\""},
      {"M 0 0 L 5 5 Q", "bad path data at column 13: \"Q\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.argument);
    EXPECT_EQ(ErrorOf(c.argument), c.message);
  }
  // A dot and one letter at the end is no extension: a number and a command, here malformed.
  EXPECT_EQ(ErrorOf("M 0 0 L 5 5.Z").rfind("bad path data at column ", 0), 0u) << ErrorOf("M 0 0 L 5 5.Z");
}

TEST(PathArgument, BinaryFilesAreRefusedByKind) {
  ScratchDir dir;
  // Files as the image library writes them.
  const struct {
    const char* name;
    const char* kind;
  } images[] = {
      {"plate.png", "a PNG image"}, {"plate.jpg", "a JPEG image"},   {"plate.tif", "a TIFF image"},
      {"plate.exr", "an OpenEXR image"}, {"plate.dpx", "a DPX image"},
  };
  for (const auto& image : images) {
    SCOPED_TRACE(image.name);
    const bool exr = std::string(image.name).ends_with(".exr");
    WritePixels(dir / image.name, RandomPixels(exr ? PixelDepth::kArgbFloat : PixelDepth::kArgb8, 4, 4, 7, 3));
    const std::string message = ErrorOf(dir / image.name);
    EXPECT_EQ(message, dir / image.name + ": not a path file (it reads as " + image.kind + ")");
  }
  // Bytes of no known kind with a control character among them; a file without an extension.
  std::ofstream(dir / "blob", std::ios::binary) << std::string("M 0 0 \x01\x02 L 5 5", 14);
  EXPECT_EQ(ErrorOf(dir / "blob"), dir / "blob" + ": not a path file (it reads as binary data)");
}

TEST(PathArgument, OtherExtensionsAreReadByContent) {
  ScratchDir dir;
  std::ofstream(dir / "mask.xml") << "<?xml version='1.0'?>\n<svg xmlns='http://www.w3.org/2000/svg'>"
                                     "<path id='p' d='M 1 2 L 3 4'/></svg>";
  std::ofstream(dir / "mask.txt") << "  {\"vertices\": [{\"x\": 1, \"y\": 2}, {\"x\": 5, \"y\": 6}]}";
  std::ofstream(dir / "mask.d") << "\xEF\xBB\xBFM 7 8 L 9 10\n";
  EXPECT_EQ(LoadPath(dir / "mask.xml", "p").vertices.back().x, 3);
  EXPECT_EQ(LoadPath(dir / "mask.txt", std::nullopt).vertices.back().y, 6);
  EXPECT_EQ(LoadPath(dir / "mask.d", std::nullopt).vertices.front().x, 7) << "a byte order mark is not path data";
}

}  // namespace
}  // namespace smeartrace::cli
