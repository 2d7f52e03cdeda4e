// "did you mean": which known option a mistyped one is taken for, and when none is offered; the
// path data a shell split into words, and an option's value in each spelling.
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "commands/option_suggestion.h"

namespace smeartrace::cli {
namespace {

// Every test in this file checks against this list. "--path" and "--path-id" both begin with
// "--pat", and "--start-blur" and "--start-fall-off" both begin with "--start". The BeginsTwo and
// BeginsSeveral cases depend on that, so renaming or adding entries can change which cases find a
// single nearest option.
const std::vector<std::string> kKnown = {"--blur-amount", "--start-blur",  "--end-blur", "--start-fall-off",
                                         "--end-fall-off", "--smoothness", "--taper",    "--samples",
                                         "--output",       "--path",       "--path-id",  "--frames",
                                         "--help",         "--quiet",      "--verbose"};

// Each case pairs a mistyped word with the one suggestion expected, or nullopt where none may be
// offered. "--blur" begins only "--blur-amount". "--pat" and "--start" each begin more than one
// known option. "--xyz" shares nothing but its dashes with any of them.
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
    // SCOPED_TRACE tags any failed expectation with the case's name, and EXPECT_EQ lets the loop
    // go on through the remaining cases.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(NearestOption(c.given, kKnown), c.expected);
  }
}

// A long option is judged by its part before "=", so "--blur=3" is reported as "--blur", ahead of
// the later "--smoothnes". Words that begin with a single dash, such as "-o", "-0.5" and "-j", are
// not counted as long options. Nothing after "--" is examined. The path data word following
// "--path" is not taken for an option either.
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

// The words after "--path" are joined with single spaces and stop at the next option ("-o", "-q")
// or at a file name ("in.png"). Negative numbers such as "-5.5" and "-.5" stay in the data.
// Nullopt is expected in four cases: when the data came as one quoted word, when the first word is
// a file name, when only one word precedes a file name, or when "--path" follows "--".
TEST(UnquotedPathData, Cases) {
  const struct {
    const char* name;
    std::vector<std::string> args;
    std::optional<std::string> expected;
  } cases[] = {
      {"SplitByTheShell", {"render", "in.png", "--path", "M", "0", "0", "L", "100", "100"}, "M 0 0 L 100 100"},
      {"EndsAtAnOption", {"--path", "M10,10", "C", "40", "0", "80", "60", "120", "40", "-o", "x.png"},
       "M10,10 C 40 0 80 60 120 40"},
      {"NegativeNumbersBelong", {"--path", "m", "-5.5", "-.5", "l", "3e2", "1", "-q"}, "m -5.5 -.5 l 3e2 1"},
      {"EndsAtAFileName", {"--path", "M", "0", "0", "L", "1", "1", "in.png"}, "M 0 0 L 1 1"},
      {"Quoted", {"render", "in.png", "--path", "M 0 0 L 100 100", "extra"}, std::nullopt},
      {"AFileThenAnotherWord", {"--path", "mask.svg", "10"}, std::nullopt},
      {"OneWordLeftOver", {"--path", "M", "in.png"}, std::nullopt},
      {"AfterDoubleDash", {"--", "--path", "M", "0", "0"}, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(UnquotedPathData(c.args, kKnown), c.expected);
  }
}

// Both names of one option are given together. Its value is expected in four spellings: apart,
// joined to "-d", after "=" on "--depth". When the option appears twice, the last value wins. A
// longer option that merely begins with "--depth" does not match.
TEST(OptionValue, EverySpellingCli11Reads) {
  const std::vector<std::string> names = {"-d", "--depth"};
  const struct {
    const char* name;
    std::vector<std::string> args;
    std::optional<std::string> expected;
  } cases[] = {
      {"ShortApart", {"in.png", "-d", "16"}, "16"},
      {"ShortJoined", {"-d16"}, "16"},
      {"LongApart", {"--depth", "f32", "-q"}, "f32"},
      {"LongWithEquals", {"--depth=half"}, "half"},
      {"TheLastGiven", {"-d", "8", "--depth", "32"}, "32"},
      {"NotGiven", {"--downsample", "1/2", "-o", "d.png"}, std::nullopt},
      {"OtherLongOptionWithTheSameStart", {"--depthx=3"}, std::nullopt},
      {"AfterDoubleDash", {"--", "-d", "8"}, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(OptionValue(c.args, names), c.expected);
  }
}

}  // namespace
}  // namespace smeartrace::cli
