// `smeartrace demo`: the built-in picture and path through the module, at the demo's controls
// and, for comparison, at the controls' defaults.
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "cli_error.h"
#include "commands/commands.h"
#include "controls/controls.h"
#include "demo_scene.h"
#include "field_preview.h"
#include "images/image_file.h"
#include "svg_path_data.h"
#include "terminal/progress_bar.h"

namespace smeartrace::cli {
namespace fs = std::filesystem;
namespace {

// The output has the input's depth and size; module progress goes to the bar's slot `unit`.
preview::ArgbImage Render(const EffectModule& module, const preview::ArgbImage& before,
                          const std::vector<PF_PathVertex>& vertices, const std::vector<PF_ParamDef>& params,
                          ProgressBar& bar, size_t unit) {
  preview::ArgbImage after(before.depth, before.width, before.height);
  RenderRequest request;
  request.input = &before;
  request.output = &after;
  request.params = params;
  request.path = vertices;
  // The bar is captured by reference; it outlives the call because Render returns only after
  // module.Render does.
  request.progress = [&bar, unit](int32_t current, int32_t total) { bar.Report(unit, current, total); };
  module.Render(request);
  return after;
}

// The demo's controls set on the parameter array, and the same as command-line options.
std::string SetDemoControls(std::vector<PF_ParamDef>& params) {
  std::string options;
  for (const preview::DemoControl& control : preview::kDemoControls) {
    for (PF_ParamDef& def : params) {
      if (std::strcmp(def.name, control.name) != 0) continue;
      if (def.param_type == PF_Param_FLOAT_SLIDER) def.u.fs_d.value = control.value;
      if (def.param_type == PF_Param_SLIDER) def.u.sd.value = static_cast<A_long>(control.value);
      char text[64];
      // %g drops trailing zeros, so 2.5 prints as "--name 2.5"; a space comes before every option
      // but the first.
      std::snprintf(text, sizeof text, "%s--%s %g", options.empty() ? "" : " ", OptionName(def.name).c_str(),
                    control.value);
      options += text;
    }
  }
  return options;
}

}  // namespace

void RunDemo(const EffectModule& module, const std::string& directory, bool quiet) {
  std::error_code error;
  fs::create_directories(directory, error);
  if (error) throw CliError("cannot create " + directory + ": " + error.message());
  const fs::path dir(directory);
  constexpr const char* kFiles[] = {"before.png", "after.png", "defaults.png", "field.png"};
  // All four outputs are checked before either render starts, so a bad target fails without the
  // render cost.
  for (const char* name : kFiles) CheckOutputFile(dir / name);

  const preview::ArgbImage before = preview::DemoPicture();
  const std::vector<PF_PathVertex> vertices = path_data::ParseSvgPathData(preview::kDemoPath);
  std::vector<PF_ParamDef> defaults = module.params();
  // Path parameters get the path id before `params` is copied, so both arrays carry it.
  for (PF_ParamDef& def : defaults) {
    if (def.param_type == PF_Param_PATH) def.u.path_d.path_id = EffectModule::kPathId;
  }
  std::vector<PF_ParamDef> params = defaults;
  const std::string options = SetDemoControls(params);

  preview::ArgbImage after, at_defaults;
  {
    ProgressBar bar(2, ProgressBar::WantedOnStderr(quiet));
    after = Render(module, before, vertices, params, bar, 0);
    at_defaults = Render(module, before, vertices, defaults, bar, 1);
  }
  // Built from the demo controls at full scale, so it matches after.png.
  const preview::ArgbImage field =
      preview::RenderFieldPreview(vertices, before.width, before.height, EngineSettings(params, {1, 1}));

  // Nothing is written until both renders and the preview have succeeded.
  WriteImageFile(dir / "before.png", before);
  WriteImageFile(dir / "after.png", after);
  WriteImageFile(dir / "defaults.png", at_defaults);
  WriteImageFile(dir / "field.png", field);
  if (!quiet) {
    std::printf("Rendered the demo path \"%s\" with %s:\n", preview::kDemoPath, options.c_str());
    std::printf("  %s  the picture\n", (dir / "before.png").c_str());
    std::printf("  %s  with %s\n", (dir / "after.png").c_str(), options.c_str());
    std::printf("  %s  with the default controls, for comparison\n", (dir / "defaults.png").c_str());
    std::printf("  %s  the direction field of after.png\n", (dir / "field.png").c_str());
  }
}

}  // namespace smeartrace::cli
