// The Windows bundle under Wine: our test host loads Contents/Win64/Smeartrace.ofx, checks its
// record and what it describes, renders every shared case and compares each with the Windows
// module's render of the same pixels in the same process, then runs the shared host checks. A plain program (the cross build has
// no GoogleTest): one line per check, exit status 1 if any failed.
#include <cstdio>
#include <string>
#include <vector>

#include "bundle_renders.h"
#include "host_checks.h"
#include "module_library.h"
#include "render_cases.h"

using namespace smeartrace::ofx_host;

namespace {

int failures = 0;

// Prints "name: ok" or "name: FAILED", followed by ", why" whenever why is non-empty, even on
// success. Each failure adds one to the count that main's exit status comes from.
void Report(const std::string& name, bool ok, const std::string& why = "") {
  std::printf("%s: %s%s%s\n", name.c_str(), ok ? "ok" : "FAILED", why.empty() ? "" : ", ", why.c_str());
  if (!ok) ++failures;
}

// Joins the host's recorded misuse messages with "; ", and gives an empty string when none were
// recorded.
std::string Misuse(const OfxTestHost& host) {
  std::string out;
  for (const std::string& m : host.misuse) out += (out.empty() ? "" : "; ") + m;
  return out;
}

// LoadAndDescribe runs only when Open succeeded, and either failure leaves its message in error.
bool Load(OfxTestHost& host, const char* bundle, std::string& error) {
  return host.Open(bundle, error) && host.LoadAndDescribe(error);
}

}  // namespace

int main(int argc, char** argv) {
  // Wrong usage exits with 2, which keeps it apart from 1, the status for a failed check.
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s BUNDLE_BINARY MODULE\n", argv[0]);
    return 2;
  }
  const char* bundle = argv[1];
  std::string error;
  // The module is opened once, and its effect_main is reused as the reference renderer for every
  // case and check group below.
  const smeartrace::ModuleLibrary module = smeartrace::ModuleLibrary::Open(argv[2], error);
  if (!module) {
    std::printf("module: FAILED, %s\n", error.c_str());
    return 1;
  }

  {
    OfxTestHost host;
    const bool loaded = Load(host, bundle, error);
    Report("load and describe", loaded, error);
    // The checks below read the plug-in record, so they are skipped when loading failed.
    if (!loaded) return 1;
    const OfxPlugin* p = host.plugin();
    Report("plug-in record", std::string(p->pluginIdentifier) == "org.smeartrace.Smeartrace" && p->apiVersion == 1 &&
                                 p->pluginVersionMajor == 1 && p->pluginVersionMinor == 1);
    Report("exports", host.exports_found.size() == 3);
    Effect* filter = host.context_descriptor(kContextFilter);
    Effect* general = host.context_descriptor(kContextGeneral);
    Report("contexts", filter && general);
    Report("parameters", filter && filter->param("blur_amount") && filter->param(VertexName(32, "_out")) &&
                             filter->param("path_data"));
    Report("no misuse while describing", host.misuse.empty(), Misuse(host));
  }

  // Each case gets a fresh host, so misuse recorded during one render is never charged to another.
  for (const RenderCase& c : RenderCases()) {
    OfxTestHost host;
    if (!Load(host, bundle, error)) {
      Report(c.name, false, error);
      continue;
    }
    const std::shared_ptr<Image> source = MakeSource(c);
    const std::vector<unsigned char> got = BundleRender(host, c, *source, error);
    const std::vector<unsigned char> expected = ModuleRender(module.effect_main, c, *source, c.controls, c.path);
    if (!error.empty()) {
      Report(c.name, false, error);
    } else if (expected.empty() || expected == source->Pixels()) {
      Report(c.name, false, "the module did not render");
    } else {
      size_t differing = 0;
      // Counts differing bytes over the shorter length only; a length mismatch is flagged
      // separately with "(size)".
      for (size_t i = 0; i < got.size() && i < expected.size(); ++i) differing += got[i] != expected[i];
      // A case passes only when the bytes match and the host recorded no misuse. The reason shows
      // the misuse list when the bytes matched, and otherwise the count of differing bytes.
      Report(c.name, got == expected && host.misuse.empty(),
             got == expected ? Misuse(host)
                             : std::to_string(differing) + " of " + std::to_string(expected.size()) +
                                   " bytes differ from the module's" + (got.size() != expected.size() ? " (size)" : ""));
    }
  }

  // Identity: no path passes the source through.
  {
    OfxTestHost host;
    if (Load(host, bundle, error)) {
      Effect* e = nullptr;
      host.CreateInstance(kContextFilter, &e);
      // A default-constructed RenderCase supplies the bounds and the source, and it reaches
      // IsIdentity with no path set.
      RenderCase c;
      host.Connect(e, kSourceClip, MakeSource(c), CanonicalRod(c.bounds, 1));
      host.Connect(e, kOutputClip, std::make_shared<Image>(Depth::kByte, c.bounds), CanonicalRod(c.bounds, 1));
      std::string clip;
      const OfxStatus s = host.IsIdentity(e, 0, 1, 1, c.bounds, &clip, nullptr);
      // Passes only on an OK status that names the source clip as the one to pass through; the
      // status is printed either way.
      Report("identity without a path", s == kOfxStatOK && clip == kSourceClip, "status " + std::to_string(s));
      host.DestroyInstance(e);
    } else {
      Report("identity without a path", false, error);
    }
  }

  // Hidden colour, abort and progress, missing suites, flushing host threads, concurrent renders.
  for (const auto group : {HiddenColourChecks, AbortAndProgressChecks, MissingSuiteChecks, FloatStateChecks,
                           ConcurrentRenderChecks})
    for (const CheckResult& r : group(bundle, module.effect_main)) Report(r.name, r.ok, r.ok ? "" : r.why);

  // Prints the failure total last. The exit status is 0 only when nothing failed.
  std::printf("%d failed\n", failures);
  return failures == 0 ? 0 : 1;
}
