// The --path argument's files: SVG documents (first path, by id, transforms) and JSON vertex
// lists, and the checks shared by every form.
#include <cmath>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cli_error.h"
#include "cli_test_support.h"
#include "paths/json_vertices.h"
#include "paths/path_argument.h"
#include "paths/svg_path_data.h"

namespace smeartrace::cli {
namespace {

using testing::ScratchDir;

std::string WriteFile(const ScratchDir& dir, const std::string& name, const std::string& text) {
  const std::string file = dir / name;
  std::ofstream(file, std::ios::binary) << text;
  return file;
}

void ExpectSameVertices(const std::vector<PF_PathVertex>& a, const std::vector<PF_PathVertex>& b) {
  ASSERT_EQ(a.size(), b.size());
  for (size_t i = 0; i < a.size(); ++i) {
    EXPECT_NEAR(a[i].x, b[i].x, 1e-9);
    EXPECT_NEAR(a[i].y, b[i].y, 1e-9);
    EXPECT_NEAR(a[i].tan_in_x, b[i].tan_in_x, 1e-9);
    EXPECT_NEAR(a[i].tan_in_y, b[i].tan_in_y, 1e-9);
    EXPECT_NEAR(a[i].tan_out_x, b[i].tan_out_x, 1e-9);
    EXPECT_NEAR(a[i].tan_out_y, b[i].tan_out_y, 1e-9);
  }
}

std::string ErrorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const CliError& e) {
    return e.what();
  }
  return "(no error)";
}

constexpr const char* kDocument = R"svg(<?xml version="1.0"?>
<svg xmlns="http://www.w3.org/2000/svg" width="64" height="48" viewBox="0 0 640 480">
  <rect id="frame" width="64" height="48"/>
  <g transform="translate(10 20)">
    <path id="first" d="M 0 0 C 10 0 20 10 30 10"/>
  </g>
  <g transform="scale(2)">
    <path id="second" transform="translate(1 1)" d="M 0 0 L 5 0"/>
  </g>
</svg>
)svg";

TEST(SvgFile, TakesTheFirstPathWithItsAncestorsTransforms) {
  ScratchDir dir;
  const std::string file = WriteFile(dir, "mask.svg", kDocument);
  // translate(10 20) moves every point and handle, then the viewBox scales by 64/640.
  ExpectSameVertices(LoadPathArgument(file, std::nullopt), ParseSvgPathData("M 1 2 C 2 2 3 3 4 3"));
}

TEST(SvgFile, PicksAPathByIdAndAppliesTransformsOutermostLast) {
  ScratchDir dir;
  const std::string file = WriteFile(dir, "mask.svg", kDocument);
  // scale(2) of translate(1 1): (0,0) -> (2,2), (5,0) -> (12,2); then the viewBox's 0.1.
  ExpectSameVertices(LoadPathArgument(file, "second"), ParseSvgPathData("M 0.2 0.2 L 1.2 0.2"));
}

TEST(SvgFile, ReportsWhichPathItTook) {
  ScratchDir dir;
  const std::string file = WriteFile(dir, "mask.svg", kDocument);
  const std::string bare = WriteFile(dir, "bare.svg", "<svg><path d='M 0 0 L 1 1'/></svg>");
  const struct {
    const char* name;
    std::string file;
    std::optional<std::string> id;
    std::string description;
  } cases[] = {
      {"FirstOfSeveral", file, std::nullopt, file + ", id \"first\" (the first of 2 paths)"},
      {"ById", file, "second", file + ", id \"second\""},
      {"OnlyOneWithoutId", bare, std::nullopt, bare + ", a path without id"},
      {"JsonFile", WriteFile(dir, "m.json", R"({"vertices": [{"x": 1, "y": 2, "tan_in_x": 0, "tan_in_y": 0, "tan_out_x": 0, "tan_out_y": 0}, {"x": 5, "y": 2, "tan_in_x": 5, "tan_in_y": 2, "tan_out_x": 0, "tan_out_y": 0}]})"),
       std::nullopt, dir / "m.json"},
      {"PathData", "M 0 0 L 1 1", std::nullopt, "path data"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(LoadPath(c.file, c.id).description, c.description);
  }
}

// The file's kind is its extension in any case; anything else is path data.
TEST(PathArgument, MatchesExtensionsInAnyCase) {
  ScratchDir dir;
  const std::string svg = "<svg><path d='M 1 2 L 3 4'/></svg>";
  const std::string json = R"({"vertices": [{"x": 1, "y": 2, "tan_in_x": 1, "tan_in_y": 2, "tan_out_x": 1, "tan_out_y": 2},
      {"x": 3, "y": 4, "tan_in_x": 3, "tan_in_y": 4, "tan_out_x": 3, "tan_out_y": 4}]})";
  for (const auto& [name, text] : std::vector<std::pair<std::string, std::string>>{
           {"a.svg", svg}, {"b.SVG", svg}, {"c.Svg", svg}, {"d.json", json}, {"e.JSON", json}, {"f.Json", json}}) {
    SCOPED_TRACE(name);
    ExpectSameVertices(LoadPathArgument(WriteFile(dir, name, text), std::nullopt), ParseSvgPathData("M 1 2 L 3 4"));
  }
  EXPECT_NE(ErrorOf([&] { LoadPathArgument(dir / "missing.SVG", std::nullopt); }).find("cannot read path file"),
            std::string::npos)
      << "an upper-case name is a file, not path data";
}

TEST(SvgFile, FindsPathsInANamespacePrefixedDocument) {
  ScratchDir dir;
  const std::string file = WriteFile(dir, "prefixed.svg",
                                     R"(<svg:svg xmlns:svg="http://www.w3.org/2000/svg">)"
                                     R"(<svg:path d="M 1 2 L 3 4"/></svg:svg>)");
  ExpectSameVertices(LoadPathArgument(file, std::nullopt), ParseSvgPathData("M 1 2 L 3 4"));
}

TEST(SvgFile, Errors) {
  ScratchDir dir;
  const std::string good = WriteFile(dir, "good.svg", kDocument);
  const struct {
    std::string file;
    std::optional<std::string> id;
    std::string message;
  } cases[] = {
      {good, "nothing", "has no element with id \"nothing\""},
      {good, "frame", "element \"frame\" in " + good + " is not a <path>"},
      {WriteFile(dir, "empty.svg", "<svg xmlns='http://www.w3.org/2000/svg'/>"), std::nullopt, "has no <path> element"},
      {WriteFile(dir, "broken.svg", "<svg><path d='M 0 0 L 1 1'></svg>"), std::nullopt, "cannot parse"},
      {WriteFile(dir, "bad-d.svg", "<svg><path d='M 0 0 L 1'/></svg>"), std::nullopt, "bad-d.svg: bad path data at column 7"},
      {WriteFile(dir, "bad-transform.svg", "<svg><path transform='rotate(' d='M 0 0 L 1 1'/></svg>"), std::nullopt,
       "bad transform \"rotate(\" on <path>"},
      {WriteFile(dir, "single.svg", "<svg><path d='M 5 5'/></svg>"), std::nullopt, "the path has no segment"},
      {dir / "missing.svg", std::nullopt, "cannot read path file " + (dir / "missing.svg") + ": no such file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string message = ErrorOf([&] { LoadPathArgument(c.file, c.id); });
    EXPECT_NE(message.find(c.message), std::string::npos) << message;
  }
}

TEST(JsonVertices, ArePassedOnUnchanged) {
  ScratchDir dir;
  const std::string file = WriteFile(dir, "path.json", R"({"vertices": [
    {"x": 1.5, "y": 2, "tan_in_x": -7, "tan_in_y": 8, "tan_out_x": 3.25, "tan_out_y": 4, "note": "ignored"},
    {"x": 10, "y": 20, "tan_in_x": 9, "tan_in_y": 19, "tan_out_x": 1e-300, "tan_out_y": -0.0}
  ]})");
  const std::vector<PF_PathVertex> v = LoadPathArgument(file, std::nullopt);
  ASSERT_EQ(v.size(), 2u);
  EXPECT_EQ(v[0].x, 1.5);
  EXPECT_EQ(v[0].tan_in_x, -7);
  EXPECT_EQ(v[0].tan_out_x, 3.25);
  EXPECT_EQ(v[1].tan_out_x, 1e-300);
  EXPECT_TRUE(std::signbit(v[1].tan_out_y));
}

TEST(JsonVertices, Errors) {
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"{\"vertices\": [", "cannot parse test.json as JSON at byte"},
      // Found by fuzz_json_vertices: the JSON parser refused the number with an exception of
      // another kind, which escaped the reader as an unexpected failure.
      {R"({"vertices": [{"x": 1E400, "y": 2, "tan_in_x": 0, "tan_in_y": 0, "tan_out_x": 0, "tan_out_y": 0}]})",
       "cannot parse test.json as JSON: it holds a number too large to use"},
      {"[]", "expected an object with a \"vertices\" array"},
      {"{\"vertices\": {}}", "expected an object with a \"vertices\" array"},
      {"{\"vertices\": [1]}", "vertex 0 is not an object"},
      {R"({"vertices": [{"x": 1, "y": 2, "tan_in_x": 0, "tan_in_y": 0, "tan_out_x": 0}]})",
       "vertex 0 has no \"tan_out_y\""},
      {R"({"vertices": [{"x": 1, "y": 2, "tan_in_x": 0, "tan_in_y": 0, "tan_out_x": 0, "tan_out_y": "0"}]})",
       "vertex 0: \"tan_out_y\" is not a number"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const std::string message = ErrorOf([&] { ParseJsonVertices(c.text, "test.json"); });
    EXPECT_NE(message.find(c.message), std::string::npos) << message;
  }
}

TEST(PathArgument, NeedsASegmentAndPathIdOnlyWithSvg) {
  ScratchDir dir;
  const std::string one = WriteFile(dir, "one.json",
                                    R"({"vertices": [{"x": 1, "y": 2, "tan_in_x": 0, "tan_in_y": 0, "tan_out_x": 0, "tan_out_y": 0}]})");
  EXPECT_NE(ErrorOf([&] { LoadPathArgument(one, std::nullopt); }).find("the path has no segment"), std::string::npos);
  EXPECT_NE(ErrorOf([&] { LoadPathArgument("M 0 0", std::nullopt); }).find("the path has no segment"),
            std::string::npos);
  EXPECT_NE(ErrorOf([&] { LoadPathArgument("M 0 0 L 1 1", "x"); }).find("--path-id needs"), std::string::npos);
  EXPECT_EQ(LoadPathArgument("M 0 0 L 1 1", std::nullopt).size(), 2u);
}

}  // namespace
}  // namespace smeartrace::cli
