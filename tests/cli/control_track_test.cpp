// Keyed controls: the text of keys, a track's value at each frame, and the parameter array a
// frame gets from the options the module's declared controls become.
#include <stdexcept>

#include <gtest/gtest.h>

#include "cli_error.h"
#include "cli_test_support.h"
#include "control_parsing.h"
#include "controls/control_track.h"
#include "controls/controls.h"
#include "hosting/effect_module.h"

namespace smeartrace::cli {
namespace {

// Each case gives, piece by comma-separated piece, the value text and its frame, if any. Values
// stay unparsed text, and keys keep the order given, as KeysOutOfOrder shows.
TEST(SplitKeys, ValuesAndKeys) {
  const struct {
    const char* name;
    std::string text;
    std::vector<std::pair<std::string, std::optional<int>>> pieces;
  } cases[] = {
      {"PlainValue", "12.5", {{"12.5", std::nullopt}}},
      {"OneKey", "7@3", {{"7", 3}}},
      {"TwoKeys", "0@1,100@24", {{"0", 1}, {"100", 24}}},
      {"KeysOutOfOrder", "on@9,off@0", {{"on", 9}, {"off", 0}}},
      {"NegativeValue", "-1@2,3@4", {{"-1", 2}, {"3", 4}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<KeyText> pieces = SplitKeys(c.text);
    ASSERT_EQ(pieces.size(), c.pieces.size());
    for (size_t i = 0; i < pieces.size(); ++i) {
      EXPECT_EQ(pieces[i].value, c.pieces[i].first);
      EXPECT_EQ(pieces[i].frame, c.pieces[i].second);
    }
  }
}

TEST(SplitKeys, MalformedText) {
  const struct {
    const char* name;
    std::string text, reason;
  } cases[] = {
      {"Empty", "", "an empty value"},
      {"EmptyPiece", "0@1,,5@3", "an empty value"},
      {"TrailingComma", "0@1,", "an empty value"},
      {"NoFrame", "5@", "\"5@\" is not a key"},
      {"NoValue", "@5", "\"@5\" is not a key"},
      {"NegativeFrame", "5@-1", "\"5@-1\" is not a key"},
      {"FractionalFrame", "5@1.5", "\"5@1.5\" is not a key"},
      {"FrameBeyondInt", "5@99999999999", "is not a key"},
      {"TwoAts", "5@1@2", "is not a key"},
      {"PlainAmongKeys", "0@1,50", "\"50\" has no @FRAME among keys"},
      {"TwoPlainValues", "1,2", "has no @FRAME among keys"},
      {"SameFrameTwice", "0@4,9@4", "two keys at frame 4"},
  };
  // Each text must throw std::invalid_argument, and returning normally fails the case. The message
  // is matched as a substring, so a reason may be only a fragment of it.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      SplitKeys(c.text);
      ADD_FAILURE() << "accepted \"" << c.text << "\"";
    } catch (const std::invalid_argument& e) {
      EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
    }
  }
}

// Outside the keys, the first and last values hold. kLinear interpolates within the segment around
// the frame. kRounded rounds halves away from zero: keys 4@0 and 5@2 give 4.5 at frame 1, which
// becomes 5. kStep keeps the previous key's value until the next key.
TEST(ControlTrack, ValueAtEachFrame) {
  using Key = ControlTrack::Key;
  const struct {
    const char* name;
    std::vector<Key> keys;
    Between between;
    std::vector<std::pair<int, double>> expected;  // frame, value
  } cases[] = {
      {"OneKeyHoldsEverywhere", {{5, 3.25}}, Between::kLinear, {{0, 3.25}, {5, 3.25}, {900, 3.25}}},
      {"LinearBetweenHeldOutside",
       {{1, 0}, {24, 100}},
       Between::kLinear,
       {{0, 0}, {1, 0}, {24, 100}, {25, 100}, {1000, 100}}},
      {"LinearMidpoints", {{2, 10}, {6, 30}}, Between::kLinear, {{3, 15}, {4, 20}, {5, 25}}},
      {"FallingLine", {{0, 8}, {4, 0}}, Between::kLinear, {{1, 6}, {3, 2}}},
      {"KeysGivenOutOfOrder", {{10, 50}, {0, 0}}, Between::kLinear, {{5, 25}, {0, 0}, {10, 50}}},
      {"ThreeKeysUseTheirOwnSegment", {{0, 0}, {10, 100}, {20, 0}}, Between::kLinear, {{5, 50}, {15, 50}, {19, 10}}},
      {"IntegersRoundToNearest", {{0, 4}, {4, 6}}, Between::kRounded, {{1, 5}, {2, 5}, {3, 6}}},
      {"IntegersRoundHalvesAway", {{0, 4}, {2, 5}}, Between::kRounded, {{1, 5}}},
      {"SwitchesStep", {{1, 1}, {5, 0}, {8, 1}}, Between::kStep, {{0, 1}, {4, 1}, {5, 0}, {7, 0}, {8, 1}, {99, 1}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ControlTrack track(c.keys, c.between);
    // EXPECT_DOUBLE_EQ allows a difference of a few ULPs, unlike the exact check below.
    for (const auto& [frame, value] : c.expected) EXPECT_DOUBLE_EQ(track.At(frame), value) << "frame " << frame;
  }
  // At a key, its value bit for bit: a keyed control there renders as the same value unkeyed.
  const ControlTrack track({{1, 0.1}, {2, 0.7}, {3, 0.3}, {7, 1e-9}}, Between::kLinear);
  for (const auto& [frame, value] : std::vector<std::pair<int, double>>{{1, 0.1}, {2, 0.7}, {3, 0.3}, {7, 1e-9}}) {
    EXPECT_EQ(track.At(frame), value) << "frame " << frame;
  }
  // A track counts as keyed only with two or more keys. A single key behaves like a plain value.
  EXPECT_FALSE(ControlTrack(4.0).keyed());
  EXPECT_FALSE(ControlTrack({{3, 1.0}}, Between::kLinear).keyed());
  EXPECT_TRUE(ControlTrack({{3, 1.0}, {4, 1.0}}, Between::kLinear).keyed());
}

// ---- Through the options made from the module's declared controls --------------------------

struct Parsed {
  // Set only when parsing and Timeline() both succeed.
  std::optional<ControlTimeline> timeline;
  std::string error;
  int status = 0;
};

// The timeline is built inside the callback, so errors that Timeline() itself raises are caught
// and reported too.
Parsed ParseTimeline(std::vector<std::string> args) {
  Parsed parsed;
  const testing::ParseFailure failure = testing::ParseControlArgs(
      std::move(args), [&](ControlOptions& controls) { parsed.timeline.emplace(controls.Timeline(EffectModule::kPathId)); });
  parsed.error = failure.error;
  parsed.status = failure.status;
  return parsed;
}

TEST(ControlTimeline, EachControlTypeAtEachFrame) {
  // Traced through the rows: blur 0@1,100@5 rises 25 per frame (frame 3 gives 50). Samples
  // 4@0,64@10 rises 6 per frame (frame 2 gives 16). Dynamic sampling steps off at frame 3 and
  // Reverse steps on at 4. A bare --bidirectional gives 1 at every frame, and only the keyed
  // options are listed.
  const Parsed p = ParseTimeline({"--blur-amount", "0@1,100@5", "--samples", "4@0,64@10", "--dynamic-sampling",
                                  "on@1,off@3", "--reverse=off@1,on@4", "--bidirectional", "--smoothness", "0.25"});
  ASSERT_EQ(p.error, "");
  EXPECT_EQ(p.timeline->KeyedOptions(),
            std::vector<std::string>({"--blur-amount", "--samples", "--dynamic-sampling", "--reverse"}));
  const struct {
    int frame;
    double blur_amount;
    int samples, dynamic_sampling, reverse;
  } rows[] = {
      {0, 0, 4, 1, 0}, {1, 0, 10, 1, 0}, {2, 25, 16, 1, 0}, {3, 50, 22, 0, 0},
      {4, 75, 28, 0, 1}, {5, 100, 34, 0, 1}, {10, 100, 64, 0, 1}, {40, 100, 64, 0, 1},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.frame);
    // Parameter indices as these checks use them: 1 path, 2 Blur Amount, 7 Smoothness, 8 Taper, 9
    // Samples, 10 Dynamic Sampling, 11 Reverse, 12 Bidirectional.
    const std::vector<PF_ParamDef> params = p.timeline->At(row.frame);
    EXPECT_EQ(params[1].u.path_d.path_id, EffectModule::kPathId);
    EXPECT_EQ(params[2].u.fs_d.value, row.blur_amount);
    EXPECT_EQ(params[7].u.fs_d.value, 0.25) << "an unkeyed value holds at every frame";
    EXPECT_EQ(params[8].u.fs_d.value, 10.0) << "a control not given keeps its default";
    EXPECT_EQ(params[9].u.sd.value, row.samples);
    EXPECT_EQ(params[10].u.bd.value, row.dynamic_sampling);
    EXPECT_EQ(params[11].u.bd.value, row.reverse);
    EXPECT_EQ(params[12].u.bd.value, 1);
  }
}

// Each key's value meets the same range and type checks as a plain value, the message names the
// offending key, and each failure ends with the usage status.
TEST(ControlTimeline, KeysAreCheckedLikeValues) {
  const struct {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"--blur-amount", "0@1,500.5@9"}, "--blur-amount 500.5@9 is out of range: Blur Amount takes 0 to 500"},
      {{"--samples", "16@1,3@2"}, "--samples 3@2 is out of range: Samples takes 4 to 64"},
      {{"--samples", "16@1,8.5@2"}, "--samples 8.5@2: Samples takes a whole number"},
      {{"--taper", "ten@3"}, "--taper ten@3: Taper takes a number"},
      {{"--smoothness", "nan@3"}, "--smoothness nan@3 is out of range: Smoothness takes 0 to 1"},
      {{"--dynamic-sampling", "on@1,maybe@2"}, "--dynamic-sampling maybe@2: Dynamic Sampling takes on or off"},
      {{"--reverse=sometimes@4"}, "--reverse sometimes@4: Reverse takes on or off"},
      {{"--blur-amount", "0@1,,9@2"}, "--blur-amount 0@1,,9@2: an empty value (give a value, or keys VALUE@FRAME"},
      {{"--start-blur", "1@2,3@2"}, "--start-blur 1@2,3@2: two keys at frame 2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.args.back());
    const Parsed p = ParseTimeline(c.args);
    // A substring match, because a message may go on past the expected text, as the empty-value
    // hint does.
    EXPECT_NE(p.error.find(c.message), std::string::npos) << p.error;
    EXPECT_EQ(p.status, kExitUsage);
  }
}

// A plain flag's value or keys may follow it as the next word where nothing else could be meant.
TEST(ControlOptions, TakesAFlagsKeysWithoutEquals) {
  CLI::App app;
  const ControlOptions controls(testing::BuiltModule().params(), app);
  const struct {
    const char* name;
    std::vector<std::string> args, joined;
  } cases[] = {
      {"Keys", {"--reverse", "off@1,on@4"}, {"--reverse=off@1,on@4"}},
      {"KeysInOtherSpellings", {"--ignore-alpha", "No@0,YES@3"}, {"--ignore-alpha=No@0,YES@3"}},
      {"PlainValue", {"--bidirectional", "off", "in.png"}, {"--bidirectional=off", "in.png"}},
      {"FollowedByTheInput", {"--reverse", "in.png"}, {"--reverse", "in.png"}},
      {"FollowedByAnOption", {"--reverse", "--bidirectional", "on"}, {"--reverse", "--bidirectional=on"}},
      {"NotASwitchValue", {"--reverse", "maybe@3"}, {"--reverse", "maybe@3"}},
      // A switch on by default takes its value as the next word already.
      {"OnOffOption", {"--dynamic-sampling", "off@1,on@2"}, {"--dynamic-sampling", "off@1,on@2"}},
      {"AfterDoubleDash", {"--", "--reverse", "on"}, {"--", "--reverse", "on"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(controls.JoinSwitchValues(c.args), c.joined);
  }
  // Read as keys they key the control, as with "=".
  const Parsed p = ParseTimeline(controls.JoinSwitchValues({"--reverse", "off@1,on@4"}));
  ASSERT_EQ(p.error, "");
  EXPECT_EQ(p.timeline->At(3)[11].u.bd.value, 0);
  EXPECT_EQ(p.timeline->At(4)[11].u.bd.value, 1);
}

TEST(ControlTimeline, StillValuesRefuseKeys) {
  CLI::App app;
  ControlOptions controls(testing::BuiltModule().params(), app);
  // The arguments are parsed directly because the error under test comes from Values(), not from
  // parsing. Values() is the single-image path, so keys there raise a CliError with usage status
  // instead of choosing a frame.
  const char* argv[] = {"test", "--end-blur", "10@1,20@2"};
  app.parse(3, const_cast<char**>(argv));
  try {
    controls.Values(EffectModule::kPathId);
    ADD_FAILURE() << "keys accepted for a single image";
  } catch (const CliError& e) {
    EXPECT_EQ(std::string(e.what()), "--end-blur has keys VALUE@FRAME: they need a frame sequence (--frames)");
    EXPECT_EQ(e.exit_status(), kExitUsage);
  }
}

}  // namespace
}  // namespace smeartrace::cli
