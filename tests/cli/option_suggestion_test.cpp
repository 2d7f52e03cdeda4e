// "did you mean": which known option a mistyped one is taken for, and when none is offered.
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "commands/option_suggestion.h"

namespace smeartrace::cli {
namespace {

const std::vector<std::string> kKnown = {"--blur-amount", "--start-blur",  "--end-blur", "--start-fall-off",
                                         "--end-fall-off", "--smoothness", "--taper",    "--samples",
                                         "--output",       "--path",       "--path-id",  "--frames",
                                         "--help",         "--quiet",      "--verbose"};

TEST(NearestOption, Cases) {
  const struct {
    const char* name;
    const char* given;
    std::optional<std::string> expected;
  } cases[] = {
      {"OnlyOptionItBegins", "--blur", "--blur-amount"},
      {"MistypedBeginning", "--blurr", "--blur-amount"},
      {"LetterDropped", "--smothness", "--smoothness"},
      {"LettersSwapped", "--tpaer", "--taper"},
      {"LetterChanged", "--verbise", "--verbose"},
      {"BeginsTwo", "--pat", std::nullopt},
      {"BeginsSeveral", "--start", std::nullopt},
      {"NothingNear", "--colour", std::nullopt},
      {"EquallyNearTwo", "--pathx", std::nullopt},
      {"TooFarForItsLength", "--xyz", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(NearestOption(c.given, kKnown), c.expected);
  }
}

TEST(FirstUnknownOption, Cases) {
  const struct {
    const char* name;
    std::vector<std::string> args;
    std::optional<std::string> expected;
  } cases[] = {
      {"AllKnown", {"render", "in.png", "-o", "out.png", "--path", "M 0 0 L 1 1", "--taper=3"}, std::nullopt},
      {"UnknownWithValueAfterIt", {"render", "--blur", "3"}, "--blur"},
      {"UnknownWithValueAttached", {"render", "--blur=3", "--smoothnes", "1"}, "--blur"},
      {"ShortOptionsAndNegativeValuesAreNotLongOptions", {"-o", "x.png", "-0.5", "-j"}, std::nullopt},
      {"NothingAfterDoubleDash", {"--", "--blur"}, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FirstUnknownOption(c.args, kKnown), c.expected);
  }
}

}  // namespace
}  // namespace smeartrace::cli
