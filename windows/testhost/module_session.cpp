// The scripted session: every command the host sends, then a table of renders over built-in
// images and mask paths at all three depths, each with its call transcript and output pixels.
#include "module_session.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "host_records.h"
#include "maths_probe.h"
#include "recording_host.h"
#include "text_format.h"

namespace smeartrace::testhost {

namespace {

using testing::RecordingHost;

// The calls the module made to the host, one line each, in order, with the arguments a host
// would act on; then any call that came with a handle or effect_ref the host never gave.
std::vector<std::string> Calls(RecordingHost& host) {
  std::vector<std::string> lines;
  // Each "checkout" or "checkin" event takes the next entry of its own vector through a separate
  // cursor, so the logged arguments line up with the event order. This holds when the host keeps
  // one entry per such event, in the same order.
  size_t checkout = 0, checkin = 0;
  for (const std::string& event : host.events) {
    if (event == "checkout") {
      const RecordingHost::Checkout& c = host.checkouts[checkout++];
      lines.push_back(Format("checkout id=%d time=%d step=%d scale=%u", c.path_id, c.time, c.time_step, c.time_scale));
    } else if (event == "checkin") {
      const RecordingHost::Checkin& c = host.checkins[checkin++];
      lines.push_back(Format("checkin id=%d changed=%d", c.path_id, c.changed));
    } else {
      lines.push_back(event);
    }
  }
  // Every added parameter and every progress report is checked against the effect_ref that
  // InData() hands out. A mismatch adds a line after the whole ordered transcript, not at the
  // place of the call.
  for (const RecordingHost::AddedParam& added : host.added_params) {
    if (added.effect_ref != host.InData().effect_ref) lines.push_back("add_param with a foreign effect_ref");
  }
  for (const RecordingHost::Progress& progress : host.progress) {
    if (progress.effect_ref != host.InData().effect_ref) lines.push_back("progress with a foreign effect_ref");
  }
  // Bad path calls produce a single line however many there were, while unmatched suite releases
  // are reported with their count.
  if (host.bad_handles) lines.push_back("a path call with a foreign handle or effect_ref");
  if (host.unmatched_releases) lines.push_back(Format("releases of suites not held: %d", host.unmatched_releases));
  return lines;
}

// Progress values reported, as " current/total" each.
std::string ProgressText(RecordingHost& host) {
  std::string text;
  // Reports of 3 of 10 and then 10 of 10 give " 3/10 10/10". With no reports the text is empty, so
  // the record line reads just "progress".
  for (const RecordingHost::Progress& p : host.progress) text += Format(" %d/%d", p.current, p.total);
  return text;
}

// ---- Built-in images -------------------------------------------------------------------------

constexpr int32_t kWidth = 72;
// With 110 rows, integer division puts the alpha thirds of Picture at rows 0 to 35, 36 to 72 and
// 73 to 109.
constexpr int32_t kHeight = 110;
constexpr uint8_t kUntouched = 0xCD;  // fill of output memory before a render

// How an image lies in memory. Every layout has its own row stride; bottom-up rows have a
// negative one.
enum class Layout { kPacked, kPadded, kBottomUp, kLarger };

// The code goes to the host as its pixel format. bytes_per_pixel picks the branch in WritePixel
// and sets the row strides. kind tags the pixel record so the comparison knows the channel width,
// and debug_line is the string the module is expected to print for this depth.
struct Depth {
  PF_PixelFormat code;
  const char* name;
  int32_t bytes_per_pixel;
  RecordKind kind;
  const char* debug_line;  // as Wine prints it
};

constexpr Depth k8Bit{PF_PixelFormat_ARGB32, "8-bit", 4, RecordKind::kImage8, "\"Using 8-bit format\\n\""};
constexpr Depth k16Bit{PF_PixelFormat_ARGB64, "16-bit", 8, RecordKind::kImage16, "\"Using 16-bit format\\n\""};
constexpr Depth kFloat{PF_PixelFormat_ARGB128, "float", 16, RecordKind::kImageFloat,
                        "\"Using 32-bit float format\\n\""};
// This code matches none of the three known depths. The image is still built and recorded as
// 8-bit, four bytes per pixel. Its debug_line is also what a render without the basic suite
// expects.
constexpr Depth kUnknown{0x7A7A7A7A, "unknown", 4, RecordKind::kImage8, "\"Using unknown format\\n\""};

// The 8-bit picture every depth starts from: channel c (0 alpha, 1 red, 2 green, 3 blue) of (x, y).
// Top third opaque, middle third an alpha ramp through 0, 1, 2 ... 255, bottom third opaque with
// scattered fully transparent pixels that still carry colour; diagonal stripes and a gradient
// give the blur something to smear.
uint8_t Picture(int32_t x, int32_t y, int32_t c) {
  switch (c) {
    case 0:
      // Rows 0 to 35 are fully opaque.
      if (y < kHeight / 3) return 255;
      // Integer division truncates: x = 0 gives 0, x = 36 gives 9180 / 71 = 129, and x = 71 gives
      // 255.
      if (y < 2 * kHeight / 3) return static_cast<uint8_t>((x * 255) / (kWidth - 1));
      // Pixel (0, 77) gives 231 % 11 == 0, so it is transparent. The colour channels below ignore
      // alpha, so such pixels still carry colour.
      return (x * 7 + y * 3) % 11 == 0 ? 0 : 255;
    case 1:
      return static_cast<uint8_t>((x * 255) / (kWidth - 1));
    case 2:
      // The stripes run along x + y in bands of five. For example, x + y = 7 gives band 1, which
      // is odd, so the value is 235.
      return ((x + y) / 5) % 2 ? 235 : 18;
    default:
      // The division binds tighter than ^, so the vertical gradient is XORed with the low five
      // bits of x. Both operands are at most 255, so the result fits. For example, y = 109 and x =
      // 3 give 255 ^ 3 = 252.
      return static_cast<uint8_t>((y * 255) / (kHeight - 1) ^ (x & 0x1F));
  }
}

void WritePixel(uint8_t* pixel, const Depth& format, int32_t x, int32_t y) {
  for (int32_t c = 0; c < 4; ++c) {
    const uint8_t v = Picture(x, y, c);
    // At 8 bits the value is stored as is, in channel order alpha, red, green, blue.
    if (format.bytes_per_pixel == 4) {
      pixel[c] = v;
    } else if (format.bytes_per_pixel == 8) {
      // Full 16-bit range, with low bits that an 8-bit picture would not have.
      const uint16_t wide = static_cast<uint16_t>((v * 257) ^ ((x * 31 + y * 17) & 0xFF));
      // Multiplying by 257 maps 0..255 onto 0..65535, and a position-dependent low byte is then
      // XORed in. For example, v = 255 at (1, 0) gives 65535 ^ 31 = 65504. memcpy stores the value
      // in host byte order at a possibly unaligned address.
      std::memcpy(pixel + 2 * c, &wide, 2);
    } else {
      // The float channel runs 0..1 before the two adjustments below.
      float f = static_cast<float>(v) / 255.0f;
      // Out-of-range values pass through the float path unclamped.
      if (c == 1 && y < kHeight / 6) f *= 1.5f;
      // Blue is lowered by 0.25 in columns 4, 13, 22 and so on. A zero blue becomes -0.25.
      if (c == 3 && x % 9 == 4) f -= 0.25f;
      std::memcpy(pixel + 4 * c, &f, 4);
    }
  }
}

// world.data points into storage. Returning a HostImage by value moves the vector, whose buffer
// keeps its address, so the pointer stays valid.
struct HostImage {
  std::vector<uint8_t> storage;
  PF_EffectWorld world{};
  int32_t row_bytes_used = 0;  // bytes of pixels in one row, the rest is padding
};

HostImage MakeImage(const Depth& format, Layout layout, bool fill_picture) {
  HostImage image;
  // The larger layout makes the input 81 by 117, while the output stays 72 by 110.
  const int32_t width = layout == Layout::kLarger ? kWidth + 9 : kWidth;
  const int32_t height = layout == Layout::kLarger ? kHeight + 7 : kHeight;
  image.row_bytes_used = width * format.bytes_per_pixel;
  const bool padded = layout == Layout::kPadded || layout == Layout::kLarger;
  // For example, an 8-bit row is 288 bytes packed and 336 padded. A float row is 1152 bytes packed
  // and 1200 padded.
  const int32_t stride = image.row_bytes_used + (padded ? 48 : 0);
  // The whole buffer, padding included, starts as kUntouched, so any byte the module writes
  // outside the pixels shows up later.
  image.storage.assign(static_cast<size_t>(stride) * static_cast<size_t>(height), kUntouched);
  // Only the 8- and 16-bit and float depths are shown in the comment on this line; only 8-bit and
  // the unknown format use four bytes per pixel, so they get no DEEP flag, and the 16-bit and
  // float depths get it.
  const PF_WorldFlags flags = format.bytes_per_pixel == 4 ? PF_WorldFlags{0} : PF_WorldFlags{PF_WorldFlag_DEEP};
  if (layout == Layout::kBottomUp) {
    // For a bottom-up image, data points at the last row in memory and rowbytes is negative. Row 0
    // therefore lies at offset stride * 109 for a 110-row image, and each later row lies one
    // stride lower.
    image.world = host_side::MakeWorld(image.storage.data() + static_cast<size_t>(stride) * static_cast<size_t>(height - 1),
                                       -stride, width, height, flags);
  } else {
    image.world = host_side::MakeWorld(image.storage.data(), stride, width, height, flags);
  }
  if (fill_picture) {
    for (int32_t y = 0; y < height; ++y) {
      // Rows are addressed through world.data and rowbytes rather than storage, so the same loop
      // fills bottom-up images top row first.
      uint8_t* row = reinterpret_cast<uint8_t*>(image.world.data) + static_cast<std::ptrdiff_t>(y) * image.world.rowbytes;
      for (int32_t x = 0; x < width; ++x) WritePixel(row + x * format.bytes_per_pixel, format, x, y);
    }
  }
  return image;
}

const uint8_t* Row(const HostImage& image, int32_t y) {
  // The row index is widened to ptrdiff_t before multiplying, so a negative rowbytes moves
  // backwards through memory correctly.
  return reinterpret_cast<const uint8_t*>(image.world.data) + static_cast<std::ptrdiff_t>(y) * image.world.rowbytes;
}

// The output's pixels, rows packed one after another.
std::vector<uint8_t> PackedPixels(const HostImage& image) {
  std::vector<uint8_t> pixels;
  // Only row_bytes_used bytes of each row are kept. The record then holds the same pixels whatever
  // the padding or row direction, with the top row first.
  for (int32_t y = 0; y < image.world.height; ++y) {
    pixels.insert(pixels.end(), Row(image, y), Row(image, y) + image.row_bytes_used);
  }
  return pixels;
}

bool PaddingUntouched(const HostImage& image) {
  for (int32_t y = 0; y < image.world.height; ++y) {
    const uint8_t* row = Row(image, y);
    // For every layout the padding is the bytes from row_bytes_used up to the absolute stride. A
    // packed image has none, so it always passes.
    const int32_t stride = image.world.rowbytes < 0 ? -image.world.rowbytes : image.world.rowbytes;
    for (int32_t i = image.row_bytes_used; i < stride; ++i) {
      if (row[i] != kUntouched) return false;
    }
  }
  return true;
}

// ---- Built-in mask paths ---------------------------------------------------------------------

enum class PathShape { kNone, kLine, kCurve, kLoop, kNoSegments };

// The id under which the host offers the mask.
constexpr PF_PathID kPathId = 1;

::PF_PathVertex Corner(double x, double y) { return {x, y, x, y, x, y}; }

// The mask the host offers: its vertices, with a segment count of its own for a path that
// reports none.
void SetPath(RecordingHost& host, PathShape shape) {
  // The path and override are reset first, so kNone leaves an empty path and no segment count of
  // the host's own.
  host.path.clear();
  host.segment_count_override = false;
  switch (shape) {
    case PathShape::kNone:
      break;
    case PathShape::kLine:
    case PathShape::kNoSegments:
      // Corner repeats the point in the four handle fields, so this is one straight segment from
      // (10, 100) to (62, 12).
      host.path = {Corner(10, 100), Corner(62, 12)};
      // The vertices are the same for kLine and kNoSegments. The override that makes the host
      // report segment_count, here 0, is switched on only for kNoSegments.
      host.segment_count_override = shape == PathShape::kNoSegments;
      host.segment_count = 0;
      break;
    case PathShape::kCurve:  // an S through the image, handles well off the points
      // As Corner shows, the first two numbers of each vertex are the point and the remaining four
      // are its handles.
      host.path = {{8, 18, 8, 18, 44, 2}, {36, 56, 12, 74, 60, 38}, {64, 96, 46, 112, 64, 96}};
      break;
    case PathShape::kLoop:  // four rounded sides, ending where it starts
      // The fifth vertex repeats the first exactly, so the loop closes by coinciding ends.
      host.path = {{14.5, 20.25, 8, 30, 30, 14},  {58, 24, 46, 16, 66, 40},  {60.75, 90, 66, 76, 52, 98},
                   {12, 86.5, 24, 96, 6, 70},     {14.5, 20.25, 8, 30, 30, 14}};
      break;
  }
}

// ---- Renders ---------------------------------------------------------------------------------

// The thirteen controls, at their defaults unless a case says otherwise.
struct Controls {
  // These are the defaults every case starts from. Render writes them into parameters 2 to 13 in
  // this order.
  double blur_amount = 100, start_blur = 100, end_blur = 100, start_fall_off = 0, end_fall_off = 100;
  double smoothness = 0.5, taper = 10;
  int32_t samples = 16;
  bool dynamic_sampling = true, reverse = false, bidirectional = false, ignore_alpha = false;
};

// Cases are built positionally. Fields left out keep these defaults: packed layouts, full-size
// downsampling, time scale 24 and the basic suite present.
struct RenderCase {
  const char* name;
  PathShape path;
  Controls controls;
  Layout input_layout = Layout::kPacked;
  Layout output_layout = Layout::kPacked;
  PF_RationalScale downsample{1, 1};
  A_u_long time_scale = 24;
  bool with_basic_suite = true;
};

// With taper at 0, the taper weight pow(1 - |pos|, 0) is 1 at every position.
Controls Flat(Controls c) {
  c.taper = 0;
  c.smoothness = 0;
  return c;
}

std::vector<RenderCase> RenderCasesAtEveryDepth() {
  std::vector<RenderCase> cases;
  // The no-mask case gets path id 0 (see Render) and padded images on both sides.
  cases.push_back({"no-mask", PathShape::kNone, Controls{}, Layout::kPadded, Layout::kPadded});

  Controls flat_curve = Flat({});
  flat_curve.blur_amount = 8;
  cases.push_back({"flat-curve", PathShape::kCurve, flat_curve, Layout::kPacked, Layout::kPadded});

  // This case flips every checkbox from its default, moves both fall-off ends, fixes the sample
  // count and reads a bottom-up input into a bottom-up output.
  Controls crossed = Flat({});
  crossed.blur_amount = 12;
  crossed.start_blur = 30;
  crossed.end_blur = 90;
  crossed.start_fall_off = 20;
  crossed.end_fall_off = 70;
  crossed.samples = 24;
  crossed.dynamic_sampling = false;
  crossed.reverse = true;
  crossed.bidirectional = true;
  crossed.ignore_alpha = true;
  RenderCase crossed_case{"flat-line-both-ways-reversed", PathShape::kLine, crossed, Layout::kBottomUp,
                          Layout::kBottomUp};
  // A zero time scale reaches the module through in_data and shows in the scale= field of each
  // checkout line.
  crossed_case.time_scale = 0;
  cases.push_back(crossed_case);

  cases.push_back({"defaults-curve", PathShape::kCurve, Controls{}});

  Controls loop = {};
  loop.blur_amount = 10;
  loop.taper = 37;
  loop.smoothness = 0.8;
  loop.samples = 40;
  loop.reverse = true;
  // The larger input is 81 by 117 and goes to a padded 72 by 110 output.
  RenderCase loop_case{"loop-tapered-smoothed-half-size", PathShape::kLoop, loop, Layout::kLarger, Layout::kPadded};
  // Half size applies in both directions, since Render copies this scale into downsample_x and
  // downsample_y.
  loop_case.downsample = {1, 2};
  cases.push_back(loop_case);

  Controls tapered = {};
  tapered.blur_amount = 15;
  tapered.taper = 25;
  tapered.smoothness = 0;
  tapered.samples = 64;
  cases.push_back({"curve-taper-only", PathShape::kCurve, tapered});

  Controls smoothed = {};
  smoothed.blur_amount = 10;
  smoothed.taper = 0;
  smoothed.smoothness = 0.3;
  smoothed.samples = 64;
  smoothed.dynamic_sampling = false;
  smoothed.ignore_alpha = true;
  cases.push_back({"loop-smoothing-only", PathShape::kLoop, smoothed, Layout::kBottomUp, Layout::kPacked});

  // A spread of smoothness and taper settings: each meets other arguments of exp and pow, so
  // together they show how often a different maths library changes a rendered pixel.
  const struct {
    double smoothness, taper;
    int32_t samples;
    bool bidirectional, reverse, ignore_alpha, dynamic;
  } sweep[] = {
      {0.07, 3, 16, false, false, false, true},  {0.23, 55, 24, false, true, false, true},
      {0.61, 99, 16, true, false, false, true},  {0.97, 17, 8, false, false, true, true},
      {0.44, 72, 64, false, true, false, true},  {0.15, 100, 32, false, false, false, false},
  };
  for (size_t i = 0; i < std::size(sweep); ++i) {
    Controls c = {};
    // Blur amounts run 6, 9, 12, 15, 18, 21 across the six entries.
    c.blur_amount = 6 + 3 * static_cast<double>(i);
    c.smoothness = sweep[i].smoothness;
    c.taper = sweep[i].taper;
    c.samples = sweep[i].samples;
    c.bidirectional = sweep[i].bidirectional;
    c.reverse = sweep[i].reverse;
    c.ignore_alpha = sweep[i].ignore_alpha;
    c.dynamic_sampling = sweep[i].dynamic;
    // The names are static so the const char* stored in each RenderCase stays valid after this
    // function returns.
    static const char* const names[] = {"maths-sweep-1", "maths-sweep-2", "maths-sweep-3",
                                        "maths-sweep-4", "maths-sweep-5", "maths-sweep-6"};
    // Even entries use the curve and odd ones the loop: sweep 1 is a curve and sweep 2 a loop.
    cases.push_back({names[i], i % 2 ? PathShape::kLoop : PathShape::kCurve, c});
  }
  return cases;
}

// Cases whose point is not the depth: run once, at 8 bits (or at a format the module does not know).
struct SingleRender {
  RenderCase render;
  Depth format;
};

// These three cases run once each. They use the unknown format with padded images, a path that
// reports no segments, and a render with pica_basicP set to null.
std::vector<SingleRender> SingleRenders() {
  Controls flat_curve = Flat({});
  flat_curve.blur_amount = 8;
  RenderCase no_basic_suite{"no-basic-suite", PathShape::kCurve, flat_curve};
  no_basic_suite.with_basic_suite = false;
  return {
      {{"unknown-pixel-format", PathShape::kCurve, flat_curve, Layout::kPadded, Layout::kPadded}, kUnknown},
      {{"path-without-segments", PathShape::kNoSegments, Controls{}}, k8Bit},
      {no_basic_suite, k8Bit},
  };
}

// The parameters the module declares, as the host keeps them for a new instance (values at their
// defaults), behind the input layer's record.
std::vector<PF_ParamDef> DeclaredParams(const ModuleLibrary& module) {
  // A throwaway host of its own runs PARAMS_SETUP, so its calls never reach the transcript of the
  // render.
  RecordingHost host;
  PF_InData in = host.InData();
  PF_OutData out{};
  module.effect_main(PF_Cmd_PARAMS_SETUP, &in, &out, nullptr, nullptr, nullptr);
  // Slot 0 holds an input-layer record with an empty world, and Render replaces it. Each added
  // parameter then takes index i + 1 in the order it was added.
  std::vector<PF_ParamDef> params(1, host_side::InputLayerParam(PF_EffectWorld{}));
  for (const RecordingHost::AddedParam& added : host.added_params) params.push_back(host_side::InstalledParam(added.def));
  return params;
}

void Render(const ModuleLibrary& module, const RenderCase& c, const Depth& format, SessionResult& result) {
  RecordingHost host;
  // This is the pixel format the host reports to the module. Together with bytes_per_pixel it
  // decides how the module reads the buffers.
  host.pixel_format = format.code;
  SetPath(host, c.path);
  PF_InData in = host.InData();
  PF_OutData out{};
  // At the default scale of 24, 48 is time 2. In the case whose scale is 0, it goes in against a
  // zero scale.
  in.current_time = 48;
  in.time_scale = c.time_scale;
  in.downsample_x = c.downsample;
  in.downsample_y = c.downsample;
  // Without the basic suite, the expected debug line switches to the unknown-format one (last line
  // of Render).
  if (!c.with_basic_suite) in.pica_basicP = nullptr;

  HostImage input = MakeImage(format, c.input_layout, true);
  // The output is never built larger. A larger layout becomes padded, so the output stays 72 by
  // 110 and the output of every case has the same pixel count per depth.
  HostImage output = MakeImage(format, c.output_layout == Layout::kLarger ? Layout::kPadded : c.output_layout, false);
  // The whole storage, padding included, is copied so that any write the module makes to its input
  // shows in the record.
  const std::vector<uint8_t> input_before = input.storage;

  // The parameters as the host keeps them after set-up, at this case's values; the input
  // layer's world by value in parameter 0.
  host_side::ParamList params(DeclaredParams(module));
  // Parameter 0 carries the input world by value, replacing the empty placeholder from
  // DeclaredParams.
  params[0] = host_side::InputLayerParam(input.world);
  // Path id 0 means no mask. Otherwise the id is kPathId, the one SetPath offered through the
  // host.
  params[1].u.path_d.path_id = c.path == PathShape::kNone ? 0 : kPathId;
  const Controls& k = c.controls;
  const double sliders[7] = {k.blur_amount, k.start_blur, k.end_blur, k.start_fall_off, k.end_fall_off,
                             k.smoothness,  k.taper};
  // The sliders occupy indices 2 to 8 in the order of the array, and the sample count is at 9.
  // This layout assumes the module declared its parameters in this order, with at least thirteen
  // after the input layer.
  for (int i = 0; i < 7; ++i) params[2 + i].u.fs_d.value = sliders[i];
  params[9].u.sd.value = k.samples;
  params[10].u.bd.value = k.dynamic_sampling;
  params[11].u.bd.value = k.reverse;
  params[12].u.bd.value = k.bidirectional;
  params[13].u.bd.value = k.ignore_alpha;
  // Only the output world is marked writeable.
  output.world.world_flags |= PF_WorldFlag_WRITEABLE;
  // The input size is set from the input (81 by 117 for the larger layout), while extent_hint
  // spans the whole output. The two can differ.
  in.width = input.world.width;
  in.height = input.world.height;
  in.extent_hint = {0, 0, output.world.width, output.world.height};

  // Frame set-up, render and frame set-down, as the host sends every frame.
  const PF_Err err = host_side::RenderFrame(module.effect_main, in, out, params.data(), &output.world);

  // Record names look like "render/flat-curve/16-bit". The comparison matches records by position
  // and checks that names agree.
  const std::string name = std::string("render/") + c.name + "/" + format.name;
  std::vector<std::string> lines = {Format("result %d", err)};
  const std::vector<std::string> calls = Calls(host);
  lines.insert(lines.end(), calls.begin(), calls.end());
  lines.push_back("progress" + ProgressText(host));
  lines.push_back(Format("suites still held: %d", host.outstanding_suites));
  lines.push_back(Format("input unchanged: %s", input.storage == input_before ? "yes" : "no"));
  lines.push_back(Format("output padding unchanged: %s", PaddingUntouched(output) ? "yes" : "no"));
  // Each render adds two records: the text transcript, then the raw packed pixels tagged with the
  // kind of the depth.
  result.records.push_back(TextRecord(name + "/calls", lines));
  result.records.push_back({name + "/pixels", format.kind, PackedPixels(output)});
  // Each render expects two debug strings in this order: the prefix, then the line for its depth
  // or the unknown line.
  result.expected_debug_strings.push_back("\"Smeartrace: \"");
  result.expected_debug_strings.push_back(c.with_basic_suite ? format.debug_line : kUnknown.debug_line);
}

// ---- The other commands ----------------------------------------------------------------------

struct Registration {
  std::vector<std::string> lines;
};

const char* Text(const A_u_char* text) { return reinterpret_cast<const char*>(text); }

// This is the registration callback. in_ptr is the Registration passed to plugin_data_entry, and
// every string is quoted with a limit of 256 bytes.
A_Err RecordRegistration(PF_PluginDataPtr in_ptr, const A_u_char* name, const A_u_char* match_name,
                         const A_u_char* category, const A_u_char* entry_point_name, A_long kind, A_long api_major,
                         A_long api_minor, A_long reserved_info) {
  auto* registration = reinterpret_cast<Registration*>(in_ptr);
  registration->lines.push_back("name " + Quoted(Text(name), 256));
  registration->lines.push_back("match name " + Quoted(Text(match_name), 256));
  registration->lines.push_back("category " + Quoted(Text(category), 256));
  registration->lines.push_back("entry point " + Quoted(Text(entry_point_name), 256));
  registration->lines.push_back(Format("kind 0x%08x api %d.%d reserved %d", static_cast<unsigned>(kind), api_major,
                                       api_minor, reserved_info));
  return 7;  // any value: the module must hand it back unchanged
}

Record RegistrationRecord(const ModuleLibrary& module) {
  Registration registration;
  RecordingHost host;
  // The call receives the registration record, the callback above and the host's basic suite.
  const A_Err err = module.plugin_data_entry(reinterpret_cast<PF_PluginDataPtr>(&registration), RecordRegistration,
                                             host.InData().pica_basicP, "Recording host", "13.28");
  // The "result" line shows 7 when the module returns the callback's value unchanged.
  registration.lines.push_back(Format("result %d", err));
  return TextRecord("registration", registration.lines);
}

std::string DescribeParam(int32_t index, const PF_ParamDef& def) {
  // Every field is printed, including reserved and unused ones, so any difference between builds
  // appears. Quoted is bounded by the array size, so a name without a terminator stays within the
  // field.
  std::string text = Format("index %d type %d name %s id %d ui_flags %d ui_size %dx%d flags %d unused %d:", index,
                            def.param_type, Quoted(def.name, sizeof def.name).c_str(), def.uu.id, def.ui_flags,
                            def.ui_width, def.ui_height, def.flags, def.unused);
  switch (def.param_type) {
    case PF_Param_PATH:
      return text + Format(" path_id %u reserved0 %d dephault %d", def.u.path_d.path_id, def.u.path_d.reserved0,
                           def.u.path_d.dephault);
    case PF_Param_FLOAT_SLIDER: {
      const PF_FloatSliderDef& f = def.u.fs_d;
      // Exact prints each double so that any difference in the value shows in the text.
      return text + " valid " + Exact(f.valid_min) + ".." + Exact(f.valid_max) + " slider " + Exact(f.slider_min) +
             ".." + Exact(f.slider_max) + " dephault " + Exact(f.dephault) + " value " + Exact(f.value) + " phase " +
             Exact(f.phase) + Format(" precision %d display_flags %d fs_flags %u", f.precision, f.display_flags,
                                     f.fs_flags) +
             " curve_tolerance " + Exact(f.curve_tolerance) + " desc " + Quoted(f.value_desc, sizeof f.value_desc) +
             Format(" useExponent %d", f.useExponent) + " exponent " + Exact(f.exponent);
    }
    case PF_Param_SLIDER: {
      const PF_SliderDef& s = def.u.sd;
      return text + Format(" value %d valid %d..%d slider %d..%d dephault %d str %s desc %s", s.value, s.valid_min,
                           s.valid_max, s.slider_min, s.slider_max, s.dephault,
                           Quoted(s.value_str, sizeof s.value_str).c_str(),
                           Quoted(s.value_desc, sizeof s.value_desc).c_str());
    }
    case PF_Param_CHECKBOX: {
      const PF_CheckBoxDef& b = def.u.bd;
      return text + Format(" value %d dephault %d reserved %d %d label %s", b.value, b.dephault, b.reserved,
                           b.reserved1, b.u.nameptr ? Quoted(b.u.nameptr, 256).c_str() : "(none)");
    }
    default:
      return text + " (unexpected type)";
  }
}

void CommandRecords(const ModuleLibrary& module, SessionResult& result) {
  {
    RecordingHost host;
    PF_InData in = host.InData();
    PF_OutData out{};
    // num_params is set to -1 first, so the record shows whether GLOBAL_SETUP wrote it.
    out.num_params = -1;
    const PF_Err err = module.effect_main(PF_Cmd_GLOBAL_SETUP, &in, &out, nullptr, nullptr, nullptr);
    std::vector<std::string> lines = {Format("result %d", err),
                                      Format("my_version 0x%x out_flags 0x%08x out_flags2 0x%08x num_params %d",
                                             out.my_version, static_cast<unsigned>(out.out_flags),
                                             static_cast<unsigned>(out.out_flags2), out.num_params)};
    const std::vector<std::string> calls = Calls(host);
    lines.insert(lines.end(), calls.begin(), calls.end());
    result.records.push_back(TextRecord("global-setup", lines));
  }
  {
    RecordingHost host;
    PF_InData in = host.InData();
    PF_OutData out{};
    const PF_Err err = module.effect_main(PF_Cmd_PARAMS_SETUP, &in, &out, nullptr, nullptr, nullptr);
    std::vector<std::string> lines = {Format("result %d num_params %d", err, out.num_params)};
    // Parameters are described in the order and with the index the host saw in each add_param
    // call.
    for (const RecordingHost::AddedParam& added : host.added_params) lines.push_back(DescribeParam(added.index, added.def));
    const std::vector<std::string> calls = Calls(host);
    lines.insert(lines.end(), calls.begin(), calls.end());
    result.records.push_back(TextRecord("params-setup", lines));
  }
  // About: from an ordinary host, from the host variant that gets no message, and without suites.
  const struct {
    const char* name;
    A_long appl_id;
    bool with_basic_suite;
  } abouts[] = {{"about", 0x46585443, true}, {"about/PrMr", 0x50724D72, true}, {"about/no-basic-suite", 0x46585443, false}};
  for (const auto& about : abouts) {
    RecordingHost host;
    PF_InData in = host.InData();
    PF_OutData out{};
    in.appl_id = about.appl_id;
    if (!about.with_basic_suite) in.pica_basicP = nullptr;
    // A message is left in the buffer first, so the record shows whether ABOUT overwrote it. The
    // length is measured with strnlen within the buffer size.
    std::strcpy(out.return_msg, "left by the host");
    const PF_Err err = module.effect_main(PF_Cmd_ABOUT, &in, &out, nullptr, nullptr, nullptr);
    std::vector<std::string> lines = {
        Format("result %d", err),
        Format("message %s (%zu bytes)", Quoted(out.return_msg, sizeof out.return_msg).c_str(),
               strnlen(out.return_msg, sizeof out.return_msg)),
        Format("suites still held: %d", host.outstanding_suites)};
    const std::vector<std::string> calls = Calls(host);
    lines.insert(lines.end(), calls.begin(), calls.end());
    result.records.push_back(TextRecord(about.name, lines));
  }
  {
    RecordingHost host;
    PF_InData in = host.InData();
    PF_OutData out{};
    PF_PreRenderInput input{};
    // The request asks for the rectangle from (10, 20) to (110, 220). Both output rectangles start
    // at -1 or -2, so any field the module leaves alone stays recognisable.
    input.output_request.rect = {10, 20, 110, 220};
    PF_PreRenderOutput output{};
    output.result_rect = {-1, -1, -1, -1};
    output.max_result_rect = {-2, -2, -2, -2};
    PF_PreRenderExtra extra{&input, &output, nullptr};
    const PF_Err err =
        module.effect_main(PF_Cmd_SMART_PRE_RENDER, &in, &out, nullptr, nullptr, &extra);
    const PF_LRect& r = output.result_rect;
    const PF_LRect& m = output.max_result_rect;
    std::vector<std::string> lines = {Format("result %d", err),
                                      Format("result_rect %d %d %d %d", r.left, r.top, r.right, r.bottom),
                                      Format("max_result_rect %d %d %d %d", m.left, m.top, m.right, m.bottom)};
    const std::vector<std::string> calls = Calls(host);
    lines.insert(lines.end(), calls.begin(), calls.end());
    result.records.push_back(TextRecord("smart-pre-render", lines));
  }
  {
    // Commands the module does not serve leave everything as it was.
    std::vector<std::string> lines;
    // Each command gets a fresh host and the same check. PF_Cmd_SMART_RENDER is in the list beside
    // numbers outside the served set.
    for (PF_Cmd cmd : {-1, 2, 3, 5, 10, 12, 22, int{PF_Cmd_SMART_RENDER}, 1000}) {
      RecordingHost host;
      PF_InData in = host.InData();
      PF_OutData out;
      // Filling out_data with 0x5A and comparing it bytewise catches writes to any field, padding
      // included.
      std::memset(&out, 0x5A, sizeof out);
      const PF_OutData before = out;
      const PF_Err err = module.effect_main(cmd, &in, &out, nullptr, nullptr, nullptr);
      // The count adds the transcript lines, the added parameters and the progress reports. An
      // untouched command gives 0.
      lines.push_back(Format("command %d result %d out_data %s calls %zu", cmd, err,
                             std::memcmp(&before, &out, sizeof before) == 0 ? "unchanged" : "changed",
                             Calls(host).size() + host.added_params.size() + host.progress.size()));
    }
    result.records.push_back(TextRecord("unserved-commands", lines));
  }
}

// One effect instance's whole life in the host's order, with two frames rendered on the same
// records: every command must answer 0 and leave no suite held.
void CommandSequence(const ModuleLibrary& module, SessionResult& result) {
  // One host serves the whole life, so outstanding_suites accumulates across commands. Each line
  // shows the running total after that command.
  RecordingHost host;
  host.pixel_format = k8Bit.code;
  SetPath(host, PathShape::kCurve);
  PF_InData in = host.InData();
  PF_OutData out{};
  std::vector<std::string> lines;
  // The lambda shares in and out by reference, so values the module leaves in out carry over
  // between commands. num_params is read from out afterwards.
  const auto send = [&](PF_Cmd cmd, PF_ParamDef** params, PF_LayerDef* output) {
    const PF_Err err = module.effect_main(cmd, &in, &out, params, output, nullptr);
    lines.push_back(host_side::CommandName(cmd) + Format(" result %d suites held %d", err, host.outstanding_suites));
  };
  Registration registration;
  const A_Err registered = module.plugin_data_entry(reinterpret_cast<PF_PluginDataPtr>(&registration),
                                                    RecordRegistration, in.pica_basicP, "Recording host", "13.28");
  lines.push_back(Format("registration result %d", registered));
  send(PF_Cmd_ABOUT, nullptr, nullptr);
  for (const PF_Cmd cmd : host_side::kStartCommands) send(cmd, nullptr, nullptr);
  for (const PF_Cmd cmd : host_side::kInstanceCommands) send(cmd, nullptr, nullptr);
  lines.push_back(Format("parameters declared %zu, reported %d", host.added_params.size(), out.num_params));

  HostImage input = MakeImage(k8Bit, Layout::kPadded, true);
  HostImage output = MakeImage(k8Bit, Layout::kPadded, false);
  // The parameters are installed from this session's own add_param calls rather than from
  // DeclaredParams.
  std::vector<PF_ParamDef> installed(1, host_side::InputLayerParam(input.world));
  for (const RecordingHost::AddedParam& added : host.added_params) installed.push_back(host_side::InstalledParam(added.def));
  host_side::ParamList params(installed);
  params[1].u.path_d.path_id = kPathId;
  // Only the blur amount is set, to 8. The other values stay as InstalledParam made them.
  params[2].u.fs_d.value = 8;
  for (A_long frame = 0; frame < 2; ++frame) {
    // The two frames differ only in current_time, 0 and then 1, and reuse the same params and
    // output world.
    in.current_time = frame;
    for (const PF_Cmd cmd : host_side::kFrameCommands) send(cmd, params.data(), &output.world);
    // Each frame expects the same two debug strings as a single render.
    result.expected_debug_strings.push_back("\"Smeartrace: \"");
    result.expected_debug_strings.push_back(k8Bit.debug_line);
  }
  for (const PF_Cmd cmd : host_side::kEndCommands) send(cmd, nullptr, nullptr);
  lines.push_back(Format("progress reports %zu", host.progress.size()));
  const std::vector<std::string> calls = Calls(host);
  lines.insert(lines.end(), calls.begin(), calls.end());
  result.records.push_back(TextRecord("command-sequence", lines));
}

}  // namespace

SessionResult RunModuleSession(const ModuleLibrary& module) {
  SessionResult result;
  // The comparison pairs records by index, so this order fixes the order both builds must produce.
  // It is registration, the command sequence, the command records, the renders, the single renders
  // and the two maths probes.
  result.records.push_back(RegistrationRecord(module));
  CommandSequence(module, result);
  CommandRecords(module, result);
  // The 13 cases at 3 depths make 39 renders, each adding two records.
  for (const RenderCase& c : RenderCasesAtEveryDepth()) {
    for (const Depth& format : {k8Bit, k16Bit, kFloat}) Render(module, c, format, result);
  }
  for (const SingleRender& single : SingleRenders()) Render(module, single.render, single.format, result);
  result.records.push_back(TaperPowerProbe());
  result.records.push_back(SmoothingExponentialProbe());
  return result;
}

}  // namespace smeartrace::testhost
