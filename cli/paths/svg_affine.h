// The affine map SVG's transforms, viewports and <use> offsets are made of. An affine map sends
// a cubic's control points to the control points of the mapped cubic, so mapping the vertices
// maps the path exactly.
#pragma once

namespace smeartrace::cli {

// x' = a x + c y + e, y' = b x + d y + f, as in SVG's matrix(a b c d e f).
struct Affine {
  double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;

  Affine Then(const Affine& inner) const {  // this * inner: inner applies first
    return Affine{a * inner.a + c * inner.b, b * inner.a + d * inner.b, a * inner.c + c * inner.d,
                  b * inner.c + d * inner.d, a * inner.e + c * inner.f + e, b * inner.e + d * inner.f + f};
  }
  void Apply(double& x, double& y) const {
    const double nx = a * x + c * y + e;
    y = b * x + d * y + f;
    x = nx;
  }
};

}  // namespace smeartrace::cli
