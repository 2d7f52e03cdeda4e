// Whether two names lead to one file, and the refusals built on it: every spelling and link of
// an input counts as the input, and a different file, however alike its name, does not.
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "cli_error.h"
#include "cli_test_support.h"
#include "files/source_protection.h"

namespace smeartrace::cli {
namespace {

namespace fs = std::filesystem;

// A scratch folder with a.png, b.png, sub/, link.png -> a.png, hard.png (a hard link of a.png)
// and lsub -> sub; the tests run inside it, so relative names resolve there.
class InScratch {
 public:
  InScratch() : previous_(fs::current_path()) {
    fs::create_directory(dir_.path() / "sub");
    std::ofstream(dir_ / "a.png") << "a";
    std::ofstream(dir_ / "b.png") << "b";
    fs::create_symlink("a.png", dir_.path() / "link.png");
    fs::create_hard_link(dir_.path() / "a.png", dir_.path() / "hard.png");
    fs::create_directory_symlink("sub", dir_.path() / "lsub");
    fs::current_path(dir_.path());
  }
  ~InScratch() { fs::current_path(previous_); }
  const testing::ScratchDir& dir() const { return dir_; }

 private:
  testing::ScratchDir dir_;
  fs::path previous_;
};

TEST(SameFile, EverySpellingAndLinkOfAFile) {
  InScratch scratch;
  const struct {
    const char* name;
    std::string a, b;
    bool same;
  } cases[] = {
      {"SameName", "a.png", "a.png", true},
      {"DotSlash", "a.png", "./a.png", true},
      {"ThroughAFolderAndBack", "a.png", "sub/../a.png", true},
      {"Absolute", "a.png", scratch.dir() / "a.png", true},
      {"SymbolicLink", "a.png", "link.png", true},
      {"HardLink", "a.png", "hard.png", true},
      {"AnotherFile", "a.png", "b.png", false},
      {"SameNameElsewhere", "a.png", "sub/a.png", false},
      {"NotYetWrittenSameName", "sub/new.png", "./sub/new.png", true},
      {"NotYetWrittenThroughALinkedFolder", "sub/new.png", "lsub/new.png", true},
      {"NotYetWrittenOtherName", "sub/new.png", "sub/new2.png", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(SameFile(c.a, c.b), c.same);
    EXPECT_EQ(SameFile(c.b, c.a), c.same);
  }
}

TEST(RefuseOverwritingSources, OutputsOverInputsAndThePreviewOverEither) {
  InScratch scratch;
  const struct {
    const char* name;
    std::vector<std::string> inputs, outputs;
    std::optional<std::string> preview;
    std::string message;  // empty: allowed
  } cases[] = {
      {"OutputIsTheInput", {"a.png"}, {"a.png"}, std::nullopt,
       "the output a.png is the input a.png: refusing to write over a source"},
      {"OutputIsALinkToTheInput", {"a.png"}, {"link.png"}, std::nullopt, "the output link.png is the input a.png"},
      // A sequence: an output frame that is another frame's input is refused as well.
      {"OutputIsAnotherFramesInput", {"a.png", "b.png"}, {"b.png", "c.png"}, std::nullopt,
       "the output b.png is the input b.png"},
      {"PreviewIsAnOutput", {"a.png"}, {"sub/out1.png", "sub/out2.png"}, "lsub/out2.png",
       "--field-preview lsub/out2.png is the output sub/out2.png: the preview would replace the render"},
      {"PreviewIsTheInput", {"a.png"}, {"out.png"}, "hard.png", "--field-preview hard.png is the input a.png"},
      {"OverwritingAnotherFileIsAllowed", {"a.png"}, {"b.png"}, "sub/field.png", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      RefuseOverwritingSources(c.inputs, c.outputs, c.preview);
      EXPECT_EQ(c.message, "") << "allowed";
    } catch (const CliError& e) {
      EXPECT_NE(c.message, "") << e.what();
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
      EXPECT_EQ(e.exit_status(), kExitUsage);
    }
  }
}

}  // namespace
}  // namespace smeartrace::cli
