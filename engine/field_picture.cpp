// Pictures of the field read the render's own field and its own strength ramp, so a picture
// shows exactly what a render of the same size does.
#include "field_picture.h"

#include "blur_kernel.h"
#include "float_environment.h"
#include "path_tessellation.h"
#include "render_field.h"
#include "render_progress.h"

namespace smeartrace {

// The render's field, with each cell's path position replaced by the strength it gives.
struct FieldPicture::Field {
  DirectionField cells;
};

FieldPicture::FieldPicture(std::span<const PF_PathVertex> vertices, int32_t width, int32_t height,
                           const BlurSettings& settings, const ExecutionOptions& options)
    : field_(std::make_unique<Field>(Field{BuildRenderField(vertices, width, height, settings, options)})) {
  const PinnedFloatEnvironment pinned;  // the strength is the blur's own float arithmetic
  const BlurConstants constants = MakeBlurConstants(settings);
  for (float& u : field_->cells.u) u = Strength(constants, u);
}

FieldPicture::~FieldPicture() = default;
FieldPicture::FieldPicture(FieldPicture&&) noexcept = default;
FieldPicture& FieldPicture::operator=(FieldPicture&&) noexcept = default;

int32_t FieldPicture::width() const { return field_->cells.width; }
int32_t FieldPicture::height() const { return field_->cells.height; }

FieldCell FieldPicture::Cell(int32_t x, int32_t y) const {
  const DirectionField& cells = field_->cells;
  const FieldDirection dir = cells.dir_row(y)[x];
  return FieldCell{dir.dir_x, dir.dir_y, cells.u_row(y)[x]};
}

std::vector<PathPoint> RenderPathPoints(std::span<const PF_PathVertex> vertices, int32_t width, int32_t height,
                                        const BlurSettings& settings) {
  const PinnedFloatEnvironment pinned;
  RenderProgress silent = RenderProgress::Silent();
  std::vector<PathPoint> points;
  for (const PathSample& sample : TessellateForRender(vertices, width, height, settings, silent))
    points.push_back(PathPoint{sample.x, sample.y});
  return points;
}

}  // namespace smeartrace
