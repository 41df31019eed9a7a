// Pictures as lists of filled polygons, and their rendering into pixels with smoothed edges.
#include "raster.h"

#include <algorithm>
#include <optional>

namespace {

// Render splits each pixel into a 4 x 4 grid of sample points and averages the colours found
// there, which smooths the edges. For each point SampleAt searches the shapes from the last
// painted backwards, using Inside for the hit and ShadeAt for the gradient colour. Coverage is
// then reduced to a yes or no per pixel, as the raster has no partial transparency.
constexpr int kSamplesPerAxis = 4;

// Counts the edges crossed to the right of the point; an odd number means inside. The uneven
// comparison skips horizontal edges, so the division never meets zero, and counts a shared corner
// once.
bool Inside(const std::vector<Point>& outline, Point p)
{
    bool inside = false;
    for (std::size_t i = 0, j = outline.size() - 1; i < outline.size(); j = i++) {
        const Point a = outline[i], b = outline[j];
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) inside = !inside;
    }
    return inside;
}

// Needs a non-empty outline, which SampleAt ensures by calling it only after a hit. The gradient
// spans the shape's own height, so halfway down 78 to 22 gives 50.
Rgb ShadeAt(const Shape& shape, double y)
{
    double top = shape.outline.front().y, bottom = top;
    for (const Point& p : shape.outline) {
        top = std::min(top, p.y);
        bottom = std::max(bottom, p.y);
    }
    const double t = bottom > top ? (y - top) / (bottom - top) : 0.0;
    auto mix = [t](std::uint8_t a, std::uint8_t b) { return static_cast<std::uint8_t>(a + (b - a) * t + 0.5); };
    return {mix(shape.top.r, shape.bottom.r), mix(shape.top.g, shape.bottom.g), mix(shape.top.b, shape.bottom.b)};
}

std::optional<Rgb> SampleAt(const Scene& scene, Point p)
{
    for (auto shape = scene.shapes.rbegin(); shape != scene.shapes.rend(); ++shape)
        if (Inside(shape->outline, p)) return ShadeAt(*shape, p.y);
    return std::nullopt;
}

}  // namespace

Raster Render(const Scene& scene, int width, int height)
{
    Raster raster{width, height, std::vector<Rgb>(width * height), std::vector<bool>(width * height)};
    const double scaleX = scene.width / width, scaleY = scene.height / height;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            int covered = 0, r = 0, g = 0, b = 0;
            for (int sy = 0; sy < kSamplesPerAxis; ++sy) {
                for (int sx = 0; sx < kSamplesPerAxis; ++sx) {
                    const Point p{(x + (sx + 0.5) / kSamplesPerAxis) * scaleX,
                                  (y + (sy + 0.5) / kSamplesPerAxis) * scaleY};
                    if (const auto colour = SampleAt(scene, p)) {
                        ++covered;
                        r += colour->r;
                        g += colour->g;
                        b += colour->b;
                    }
                }
            }
            const int i = y * width + x;
            // Eight of the 16 samples make a pixel opaque, seven do not.
            raster.opaque[i] = covered * 2 >= kSamplesPerAxis * kSamplesPerAxis;
            // Dividing by the covered samples alone keeps edge pixels from darkening towards
            // black; an uncovered pixel stays black.
            if (covered > 0)
                raster.colour[i] = {static_cast<std::uint8_t>(r / covered), static_cast<std::uint8_t>(g / covered),
                                    static_cast<std::uint8_t>(b / covered)};
        }
    }
    return raster;
}
