// `smeartrace demo`: the built-in picture and path through the module at the controls' defaults.
#include <cstdio>
#include <filesystem>

#include "cli_error.h"
#include "commands.h"
#include "demo_scene.h"
#include "field_preview.h"
#include "image_file.h"
#include "progress_bar.h"
#include "svg_path_data.h"

namespace smeartrace::cli {
namespace fs = std::filesystem;

// Each output name is checked before anything is rendered, so a refused file stops the command
// before any work is done.
void RunDemo(const EffectModule& module, const std::string& directory, bool quiet) {
  std::error_code error;
  fs::create_directories(directory, error);
  if (error) throw CliError("cannot create " + directory + ": " + error.message());
  const fs::path dir(directory);
  for (const char* name : {"before.png", "after.png", "field.png"}) CheckOutputFile(dir / name);

  const ArgbImage before = DemoPicture();
  const std::vector<PF_PathVertex> vertices = ParseSvgPathData(kDemoPath);
  std::vector<PF_ParamDef> params = module.params();
  for (PF_ParamDef& def : params) {
    // The path parameter is given the one id that the host's CheckoutPath accepts.
    if (def.param_type == PF_Param_PATH) def.u.path_d.path_id = EffectModule::kPathId;
  }

  // The output matches the input in depth and size, which Render requires.
  ArgbImage after(before.depth, before.width, before.height);
  {
    // The scope ends the progress bar before the images are written and the listing is printed.
    ProgressBar bar(1, ProgressBar::WantedOnStderr(quiet));
    RenderRequest request;
    request.input = &before;
    request.output = &after;
    request.params = params;
    request.path = vertices;
    request.progress = [&bar](int32_t current, int32_t total) { bar.Report(0, current, total); };
    module.Render(request);
  }
  // The field preview is built from the same parameters at a downsample of 1/1, so it matches the
  // render.
  const ArgbImage field = RenderFieldPreview(vertices, before.width, before.height, PreviewSettings(params, {1, 1}));

  WriteImageFile(dir / "before.png", before);
  WriteImageFile(dir / "after.png", after);
  WriteImageFile(dir / "field.png", field);
  if (!quiet) {
    std::printf("Rendered the demo path \"%s\" with the default controls:\n", kDemoPath);
    for (const char* name : {"before.png", "after.png", "field.png"}) std::printf("  %s\n", (dir / name).c_str());
  }
}

}  // namespace smeartrace::cli
