// The checks of host_checks.h. Each builds its case, renders it through the bundle in our test
// host set up as the check says, and compares with the module's render (bundle_renders.h) or
// with the bundle's own serial render.
#include "host_checks.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <thread>

#include "bundle_renders.h"
#include "ofx_test_host.h"
#include "render_cases.h"

namespace smeartrace::ofx_host {
namespace {

constexpr unsigned char kUntouched = 0xA5;  // what an output holds before a render

std::string Join(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) out += (out.empty() ? "" : "; ") + l;
  return out;
}

// A host with the bundle loaded and described, or null with `error` set.
std::unique_ptr<OfxTestHost> Loaded(const std::string& bundle, std::string& error,
                                    const std::function<void(OfxTestHost&)>& before_load = {}) {
  auto host = std::make_unique<OfxTestHost>();
  if (before_load) before_load(*host);
  if (!host->Open(bundle, error) || !host->LoadAndDescribe(error)) return nullptr;
  return host;
}

// One render of a case through a new instance: the status and whatever the output holds after it
// (filled with kUntouched before).
struct Outcome {
  OfxStatus status = -1;
  std::vector<unsigned char> pixels;
  std::string error;  // a failure of the set-up, or a write into the row padding
};

// An instance set up for a case, its output filled with kUntouched. Not thread-safe (the host's
// instances are made on one thread); the render alone may run on others.
struct Prepared {
  Effect* effect = nullptr;
  std::shared_ptr<Image> output;
  std::string error;
};

Prepared Prepare(OfxTestHost& host, const RenderCase& c, const Image& source,
                 const std::function<void(Effect*)>& adjust) {
  Prepared p;
  if (OfxStatus s = host.CreateInstance(c.context, &p.effect); s != kOfxStatOK && s != kOfxStatReplyDefault) {
    p.error = "CreateInstance answered " + std::to_string(s);
    p.effect = nullptr;
    return p;
  }
  const double s = static_cast<double>(c.scale_num) / c.scale_den;
  p.output = std::make_shared<Image>(c.depth, c.bounds, 8);
  p.output->FillBytes(kUntouched);
  p.output->premultiplied = c.premultiplied;
  host.Connect(p.effect, kSourceClip, std::make_shared<Image>(source), CanonicalRod(c.bounds, s));
  host.Connect(p.effect, kOutputClip, p.output, CanonicalRod(c.bounds, s));
  SetControlsAndPath(host, p.effect, c.controls, c.path, c.closed);
  if (adjust) adjust(p.effect);
  return p;
}

OfxStatus RenderPrepared(OfxTestHost& host, const RenderCase& c, const Prepared& p) {
  const double s = static_cast<double>(c.scale_num) / c.scale_den;
  return host.Render(p.effect, c.time, s, s, c.bounds);
}

// What the output holds, and the instance destroyed.
Outcome Finish(OfxTestHost& host, const Prepared& p, OfxStatus status) {
  Outcome o;
  o.status = status;
  o.error = p.error;
  if (!p.effect) return o;
  o.pixels = p.output->Pixels();
  const std::vector<unsigned char> padding = p.output->Padding();
  if (std::any_of(padding.begin(), padding.end(), [](unsigned char b) { return b != kUntouched; }))
    o.error = "the render wrote into the output's row padding";
  host.DestroyInstance(p.effect);
  return o;
}

Outcome RenderIn(OfxTestHost& host, const RenderCase& c, const Image& source,
                 const std::function<void(Effect*)>& adjust = {}) {
  const Prepared p = Prepare(host, c, source, adjust);
  return Finish(host, p, p.effect ? RenderPrepared(host, c, p) : -1);
}

bool Untouched(const std::vector<unsigned char>& pixels) {
  return std::all_of(pixels.begin(), pixels.end(), [](unsigned char b) { return b == kUntouched; });
}

std::string Differs(const std::vector<unsigned char>& got, const std::vector<unsigned char>& expected) {
  if (got.size() != expected.size()) return "sizes differ";
  size_t n = 0;
  for (size_t i = 0; i < got.size(); ++i) n += got[i] != expected[i];
  return std::to_string(n) + " of " + std::to_string(got.size()) + " bytes differ";
}

// ok when the outcome is status OK with `expected` pixels and a clean host.
CheckResult SameAs(const std::string& name, const Outcome& o, const std::vector<unsigned char>& expected,
                   const OfxTestHost& host) {
  CheckResult r{name, false, ""};
  if (!o.error.empty()) {
    r.why = o.error;
  } else if (o.status != kOfxStatOK) {
    r.why = "status " + std::to_string(o.status);
  } else if (o.pixels != expected) {
    r.why = Differs(o.pixels, expected);
  } else if (!host.misuse.empty()) {
    r.why = Join(host.misuse);
  } else if (host.images_outstanding != 0) {
    r.why = "images kept";
  } else {
    r.ok = true;
  }
  return r;
}

float FloatAt(const std::vector<unsigned char>& pixels, size_t index) {
  float v;
  std::memcpy(&v, &pixels[index * 4], 4);
  return v;
}

// ---- Colour under zero alpha ---------------------------------------------------------------------

// Float, unpremultiplied: an opaque gradient, a strip at alpha 0.001 and, beyond it, alpha 0 over
// colour (0.7, 0.4, 0.9), with the path running from the hidden part into the visible one.
std::shared_ptr<Image> FloatHaloSource(const RenderCase& c) {
  auto image = std::make_shared<Image>(c.depth, c.bounds);
  for (int y = c.bounds.y1; y < c.bounds.y2; ++y)
    for (int x = c.bounds.x1; x < c.bounds.x2; ++x) {
      float px[4];
      if (x < 16) {
        px[0] = x / 16.0f, px[1] = y / 32.0f, px[2] = 0.5f, px[3] = 1.0f;
      } else if (x < 20) {
        px[0] = 0.2f, px[1] = 0.3f, px[2] = 0.4f, px[3] = 0.001f;
      } else {
        px[0] = 0.7f, px[1] = 0.4f, px[2] = 0.9f, px[3] = 0.0f;
      }
      std::memcpy(image->Pixel(x, y), px, sizeof px);
    }
  return image;
}

// 8 bits, as a resize leaves an edge: an opaque block, a soft edge, and five pixels at alpha 0
// that kept colour.
std::shared_ptr<Image> ByteEdgeSource(const RenderCase& c) {
  auto image = std::make_shared<Image>(c.depth, c.bounds);
  for (int y = c.bounds.y1; y < c.bounds.y2; ++y)
    for (int x = c.bounds.x1; x < c.bounds.x2; ++x) {
      unsigned char* p = image->Pixel(x, y);
      const unsigned char alpha = x < 12 ? 255 : x < 14 ? 40 : 0;
      p[0] = static_cast<unsigned char>(40 + 8 * x), p[1] = static_cast<unsigned char>(200 - 6 * y), p[2] = 90;
      p[3] = alpha;
      if (alpha == 0) p[0] = p[1] = p[2] = 0;
    }
  const int hidden[5][2] = {{14, 3}, {14, 7}, {15, 8}, {14, 11}, {16, 12}};
  for (const auto& h : hidden) {
    unsigned char* p = image->Pixel(h[0], h[1]);
    p[0] = 180, p[1] = 60, p[2] = 220;
  }
  return image;
}

}  // namespace

std::vector<CheckResult> HiddenColourChecks(const std::string& bundle, EffectMainProc module_main) {
  std::vector<CheckResult> results;
  struct Case {
    const char* name;
    Depth depth;
    OfxRectI bounds;
    std::shared_ptr<Image> (*source)(const RenderCase&);
    std::vector<Vertex> path;
    double blur_amount;
  };
  const Case cases[] = {
      {"float, hidden colour (0.7, 0.4, 0.9) beyond alpha 0.001", Depth::kFloat, {0, 0, 48, 32}, FloatHaloSource,
       {{44, 16, 44, 16, 30, 20}, {4, 16, 18, 12, 4, 16}}, 6},
      {"8 bits, five hidden pixels at a resized edge", Depth::kByte, {0, 0, 24, 16}, ByteEdgeSource,
       {{22, 8, 22, 8, 16, 10}, {2, 8, 8, 6, 2, 8}}, 3},
  };
  for (const Case& k : cases) {
    RenderCase c;
    c.depth = k.depth;
    c.bounds = k.bounds;
    c.path = k.path;
    c.controls.blur_amount = k.blur_amount;
    const std::shared_ptr<Image> source = k.source(c);
    std::vector<unsigned char> outputs[2];
    for (const bool keep : {false, true}) {
      const std::string name = std::string(k.name) + (keep ? ", Keep Hidden Colour on" : ", by default");
      std::string error;
      auto host = Loaded(bundle, error);
      if (!host) {
        results.push_back({name, false, error});
        continue;
      }
      RenderCase kc = c;
      kc.controls.keep_hidden_colour = keep;
      const Outcome o = RenderIn(*host, kc, *source);
      results.push_back(SameAs(name + ": the renderer's rule", o, ModuleRender(module_main, kc, *source, kc.controls, kc.path),
                               *host));
      outputs[keep] = o.pixels;
    }
    const bool differ = !outputs[0].empty() && outputs[0] != outputs[1];
    results.push_back({std::string(k.name) + ": the hidden colour changes the render when kept", differ,
                       differ ? "" : "the two settings give the same pixels"});
    if (k.depth == Depth::kFloat && !outputs[0].empty() && !outputs[1].empty()) {
      // Straight colour smeared from colours within 0..1 stays within them unless hidden colour
      // leaks in: the halo shows as colour above 1 where alpha is small.
      const auto above_one = [](const std::vector<unsigned char>& pixels) {
        size_t n = 0;
        for (size_t i = 0; i < pixels.size() / 4; ++i)
          if (i % 4 != 3) n += FloatAt(pixels, i) > 1.0f;
        return n;
      };
      const size_t by_default = above_one(outputs[0]), kept = above_one(outputs[1]);
      results.push_back({std::string(k.name) + ": no colour above 1 by default", by_default == 0,
                         std::to_string(by_default) + " values above 1"});
      results.push_back({std::string(k.name) + ": the halo shows when hidden colour is kept", kept > 0,
                         "no value above 1 with the colour kept: the case shows no halo"});
    }
  }
  return results;
}

// ---- Abort and progress ----------------------------------------------------------------------------

namespace {

// Tall enough for several bands of rows and a dozen progress reports.
RenderCase TallCase() {
  RenderCase c;
  c.depth = Depth::kByte;
  c.bounds = {0, 0, 40, 420};
  c.path = {{4, 410, 4, 410, 30, 300}, {20, 210, 0, 260, 40, 160}, {36, 10, 36, 60, 36, 10}};
  c.controls.blur_amount = 3;
  return c;
}

int Updates(const OfxTestHost& host) {
  return static_cast<int>(std::count_if(host.progress.begin(), host.progress.end(),
                                        [](const std::string& p) { return p.rfind("update ", 0) == 0; }));
}

// ok when the render was abandoned as the bundle promises: status Failed, the output as the host
// gave it, no message, the progress display ended, images released.
CheckResult Abandoned(const std::string& name, const Outcome& o, const OfxTestHost& host, bool with_progress) {
  CheckResult r{name, false, ""};
  if (!o.error.empty()) {
    r.why = o.error;
  } else if (o.status != kOfxStatFailed) {
    r.why = "status " + std::to_string(o.status) + ", not kOfxStatFailed";
  } else if (!Untouched(o.pixels)) {
    r.why = "the output was written";
  } else if (!host.messages.empty()) {
    r.why = "a message: " + host.messages.front().text;
  } else if (with_progress && (host.progress.empty() || host.progress.back() != "end")) {
    r.why = "the progress display was not ended";
  } else if (!host.misuse.empty()) {
    r.why = Join(host.misuse);
  } else if (host.images_outstanding != 0) {
    r.why = "images kept";
  } else {
    r.ok = true;
  }
  return r;
}

}  // namespace

std::vector<CheckResult> AbortAndProgressChecks(const std::string& bundle, EffectMainProc module_main) {
  std::vector<CheckResult> results;
  const RenderCase c = TallCase();
  const std::shared_ptr<Image> source = MakeSource(c);
  const std::vector<unsigned char> expected = ModuleRender(module_main, c, *source, c.controls, c.path);
  std::string error;

  for (const bool threads : {true, false}) {
    const std::string suffix = threads ? "" : ", no multithread suite";
    const auto setup = [&](OfxTestHost& h) {
      if (!threads) h.left_out_suites.insert("OfxMultiThreadSuite");
    };
    // A whole render: progress from 0 to 1 in order, between a start and an end.
    int updates = 0;
    {
      auto host = Loaded(bundle, error, setup);
      if (!host) return {{"load", false, error}};
      const Outcome o = RenderIn(*host, c, *source);
      results.push_back(SameAs("a render without abort keeps its bits" + suffix, o, expected, *host));
      updates = Updates(*host);
      std::vector<double> values;
      for (const std::string& p : host->progress)
        if (p.rfind("update ", 0) == 0) values.push_back(std::stod(p.substr(7)));
      const bool ordered = std::is_sorted(values.begin(), values.end());
      const bool framed = host->progress.size() >= 3 && host->progress.front() == "start Smeartrace" &&
                          host->progress.back() == "end";
      results.push_back({"progress is reported" + suffix,
                         framed && ordered && updates >= 8 && values.front() == 0.0 && values.back() == 1.0,
                         "progress: " + Join(host->progress)});
    }
    // Aborted at the first, a middle and the last report.
    for (const int at : {1, updates / 2, updates}) {
      auto host = Loaded(bundle, error, setup);
      if (!host) return {{"load", false, error}};
      host->abort_after_updates = at;
      const Outcome o = RenderIn(*host, c, *source);
      const std::string name = "abort at report " + std::to_string(at) + " of " + std::to_string(updates) + suffix;
      results.push_back(Abandoned(name, o, *host, true));
      // Stopped early: within a band of rows, so well before the reports left.
      if (at < updates)
        results.push_back({name + ": stops early", Updates(*host) < updates,
                           std::to_string(Updates(*host)) + " reports made"});
    }
    // A host that answers a progress update with "no".
    {
      auto host = Loaded(bundle, error, setup);
      if (!host) return {{"load", false, error}};
      host->progress_no_at_update = updates / 2;
      results.push_back(Abandoned("progress answered no at report " + std::to_string(updates / 2) + suffix,
                                  RenderIn(*host, c, *source), *host, true));
    }
  }

  // Without the progress suite: no progress, abort still heard at the first, a middle and the
  // last time it is asked.
  const auto no_progress = [](OfxTestHost& h) { h.left_out_suites.insert("OfxProgressSuite"); };
  int polls = 0;
  {
    auto host = Loaded(bundle, error, no_progress);
    if (!host) return {{"load", false, error}};
    const Outcome o = RenderIn(*host, c, *source);
    CheckResult r = SameAs("no progress suite: a render keeps its bits", o, expected, *host);
    if (r.ok && !host->progress.empty()) r = {r.name, false, "progress reported without the suite"};
    results.push_back(r);
    polls = host->abort_polls;
    results.push_back({"no progress suite: abort is asked between bands", polls >= 4,
                       "abort asked " + std::to_string(polls) + " times"});
  }
  for (const int at : {1, polls / 2, polls}) {
    auto host = Loaded(bundle, error, no_progress);
    if (!host) return {{"load", false, error}};
    host->abort_at_poll = at;
    results.push_back(Abandoned("no progress suite: abort at question " + std::to_string(at) + " of " +
                                    std::to_string(polls),
                                RenderIn(*host, c, *source), *host, false));
  }
  return results;
}

// ---- Hosts without optional suites ------------------------------------------------------------------

std::vector<CheckResult> MissingSuiteChecks(const std::string& bundle, EffectMainProc module_main) {
  std::vector<CheckResult> results;
  RenderCase c;
  c.path = SPath();
  c.controls.blur_amount = 2;
  const std::shared_ptr<Image> source = MakeSource(c);
  const std::vector<unsigned char> expected = ModuleRender(module_main, c, *source, c.controls, c.path);

  for (const char* suite :
       {"OfxMultiThreadSuite", "OfxProgressSuite", "OfxMessageSuite", "OfxInteractSuite", "OfxDrawSuite"}) {
    const std::string name = std::string("without ") + suite;
    std::string error;
    auto host = Loaded(bundle, error, [&](OfxTestHost& h) { h.left_out_suites.insert(suite); });
    if (!host) {
      results.push_back({name + ": loads", false, error});
      continue;
    }
    results.push_back(SameAs(name + ": renders the module's bits", RenderIn(*host, c, *source), expected, *host));

    // A control that is not a number: the image unchanged, with the warning where a message
    // suite carries it.
    const size_t messages_before = host->messages.size();
    const Outcome o = RenderIn(*host, c, *source, [](Effect* e) { e->SetValue("blur_amount", {NAN}); });
    const size_t said = host->messages.size() - messages_before;
    const bool has_messages = std::string(suite) != "OfxMessageSuite";
    results.push_back({name + ": a Blur Amount that is not a number leaves the image",
                       o.status == kOfxStatOK && o.pixels == source->Pixels() && said == (has_messages ? 1u : 0u),
                       "status " + std::to_string(o.status) + ", " + std::to_string(said) + " messages"});

    // Both overlay entries answer with a status.
    Effect* e = nullptr;
    if (host->CreateInstance(kContextFilter, &e) == kOfxStatOK) {
      host->Connect(e, kSourceClip, std::make_shared<Image>(*source), CanonicalRod(c.bounds, 1));
      host->Connect(e, kOutputClip, std::make_shared<Image>(c.depth, c.bounds), CanonicalRod(c.bounds, 1));
      SetControlsAndPath(*host, e, c.controls, c.path, false);
      for (const int version : {1, 2}) {
        const OfxStatus s = host->DrawOverlay(e, version, 0, 1, 1);
        const bool answered = s == kOfxStatOK || s == kOfxStatReplyDefault || s == kOfxStatFailed ||
                              s == kOfxStatErrMissingHostFeature;
        results.push_back({name + ": overlay " + std::to_string(version) + " answers", answered && host->misuse.empty(),
                           "status " + std::to_string(s) + " " + Join(host->misuse)});
      }
      host->DestroyInstance(e);
    }
  }

  // Without a suite it cannot work without, the bundle refuses to load and says why in its status.
  for (const char* suite : {"OfxPropertySuite", "OfxImageEffectSuite", "OfxParameterSuite"}) {
    OfxTestHost host;
    host.left_out_suites.insert(suite);
    std::string error;
    const bool loaded = host.Open(bundle, error) && host.LoadAndDescribe(error);
    const std::string expected_error = "Load answered " + std::to_string(kOfxStatErrMissingHostFeature);
    results.push_back({std::string("without ") + suite + ": Load answers kOfxStatErrMissingHostFeature",
                       !loaded && error == expected_error, loaded ? "loaded" : error});
  }
  return results;
}

// ---- Host threads with flush-to-zero and denormals-are-zero ----------------------------------------

std::vector<CheckResult> FloatStateChecks(const std::string& bundle, EffectMainProc module_main) {
  std::vector<CheckResult> results;
  for (const Depth depth : {Depth::kByte, Depth::kFloat}) {
    for (const bool threads : {true, false}) {
      const std::string name = std::string("host threads flushing denormals, ") + DepthName(depth) +
                               (threads ? ", multithread suite" : ", no multithread suite");
      RenderCase c;
      c.depth = depth;
      c.path = SPath();
      c.controls.blur_amount = 2;
      c.controls.smoothness = 0.9;
      const std::shared_ptr<Image> source = MakeSource(c);
      if (depth == Depth::kFloat) {
        // Values a flushing thread would read as 0: colour and alpha below the normal range.
        for (int x = 0; x < 24; x += 3) {
          const float tiny[4] = {1e-40f, 3e-39f, 1e-45f, 2e-39f};
          std::memcpy(source->Pixel(x, 5), tiny, sizeof tiny);
        }
      }
      const std::vector<unsigned char> expected = ModuleRender(module_main, c, *source, c.controls, c.path);
      std::string error;
      auto host = Loaded(bundle, error, [&](OfxTestHost& h) {
        h.flush_denormals = true;
        if (!threads) h.left_out_suites.insert("OfxMultiThreadSuite");
      });
      if (!host) {
        results.push_back({name, false, error});
        continue;
      }
      Outcome o;
      bool still_flushing = false;
      std::thread render([&] {
        FlushDenormalsOnThisThread();
        o = RenderIn(*host, c, *source);
        still_flushing = ThisThreadFlushesDenormals();
      });
      render.join();
      results.push_back(SameAs(name + ": the module's bits", o, expected, *host));
#if defined(__x86_64__) || defined(_M_X64)
      results.push_back({name + ": the host's float state is given back", still_flushing,
                         "the render thread no longer flushes denormals"});
#endif
    }
  }
  return results;
}

// ---- Concurrent renders ----------------------------------------------------------------------------

std::vector<CheckResult> ConcurrentRenderChecks(const std::string& bundle, EffectMainProc /*module_main*/) {
  // Four instances of one loaded bundle, each with its own depth, path and keyed Blur Amount,
  // render their own frame at once; each must equal the same render made alone.
  struct Job {
    Depth depth;
    double frame;
    double blur_at_0, blur_at_10;
    bool reverse;
  };
  const Job jobs[] = {{Depth::kByte, 0, 1, 4, false},
                      {Depth::kShort, 3, 2, 5, true},
                      {Depth::kFloat, 7, 3, 1, false},
                      {Depth::kByte, 10, 0.5, 2.5, true}};
  constexpr int kJobs = 4;
  std::string error;
  auto host = Loaded(bundle, error);
  if (!host) return {{"concurrent renders: load", false, error}};

  std::vector<RenderCase> cases;
  std::vector<std::shared_ptr<Image>> sources;
  for (int i = 0; i < kJobs; ++i) {
    RenderCase c;
    c.depth = jobs[i].depth;
    c.bounds = {0, 0, 40, 60 + 10 * i};
    c.path = {{3, 50, 3, 50, 20, 58}, {20, 30, 10, 40, 30, 20}, {37, 5, 30, 5, 37, 5}};
    c.controls.reverse = jobs[i].reverse;
    c.time = jobs[i].frame;
    c.seed = static_cast<uint32_t>(11 + i);
    cases.push_back(c);
    sources.push_back(MakeSource(c));
  }
  const auto keys = [&](int i) {
    return [&, i](Effect* e) {
      e->SetKey("blur_amount", 0, {jobs[i].blur_at_0});
      e->SetKey("blur_amount", 10, {jobs[i].blur_at_10});
    };
  };

  std::vector<Outcome> alone(kJobs);
  for (int i = 0; i < kJobs; ++i) alone[static_cast<size_t>(i)] = RenderIn(*host, cases[i], *sources[i], keys(i));

  std::vector<Prepared> prepared;
  for (int i = 0; i < kJobs; ++i) prepared.push_back(Prepare(*host, cases[i], *sources[i], keys(i)));
  std::vector<OfxStatus> status(kJobs, -1);
  std::vector<std::thread> threads;
  for (int i = 0; i < kJobs; ++i)
    threads.emplace_back([&, i] {
      if (prepared[i].effect) status[i] = RenderPrepared(*host, cases[i], prepared[i]);
    });
  for (std::thread& t : threads) t.join();
  std::vector<Outcome> together;
  for (int i = 0; i < kJobs; ++i) together.push_back(Finish(*host, prepared[i], status[i]));

  std::vector<CheckResult> results;
  for (int i = 0; i < kJobs; ++i) {
    const std::string name = "concurrent renders: " + std::string(DepthName(jobs[i].depth)) + " at frame " +
                             std::to_string(static_cast<int>(jobs[i].frame));
    const Outcome& a = alone[static_cast<size_t>(i)];
    CheckResult r = SameAs(name, together[static_cast<size_t>(i)], a.pixels, *host);
    if (r.ok && (a.status != kOfxStatOK || a.pixels == sources[i]->Pixels()))
      r = {name, false, "the render made alone did not smear"};
    results.push_back(r);
  }
  // The four renders differ from each other: each job's settings reached its own render.
  bool distinct = true;
  for (int i = 0; i < kJobs; ++i)
    for (int j = i + 1; j < kJobs; ++j) distinct = distinct && together[i].pixels != together[j].pixels;
  results.push_back({"concurrent renders: each its own", distinct, "two renders gave the same pixels"});
  return results;
}

}  // namespace smeartrace::ofx_host
