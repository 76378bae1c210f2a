#pragma once

#include "platform/ui/Color.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/Image.h"

#include <memory>
#include <string>

namespace pf::test {

// One colour over width x height pixels, at scale 1.
std::shared_ptr<Image> solidImage(int pixelWidth, int pixelHeight, const Color& colour);

// A linear gradient from `from` at the top left corner to `to` at the bottom right, `points`
// big at `scale`.
std::shared_ptr<Image> gradientImage(Size points, double scale, const Color& from, const Color& to);

// The image as the bytes of a PNG file.
std::string pngBytes(const Image& image);

} // namespace pf::test
