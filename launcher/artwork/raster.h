// Pictures as lists of filled polygons, and their rendering into pixels with smoothed edges.
#pragma once

#include <cstdint>
#include <vector>

struct Rgb {
    std::uint8_t r, g, b;
};

struct Point {
    double x, y;
};

// A polygon filled with a vertical gradient from top to bottom of its own extent.
struct Shape {
    std::vector<Point> outline;
    Rgb top;
    Rgb bottom;
};

// Shapes in painting order over a design area; later shapes cover earlier ones.
struct Scene {
    double width, height;
    std::vector<Shape> shapes;
};

struct Raster {
    int width, height;
    std::vector<Rgb> colour;   // row by row from the top
    std::vector<bool> opaque;  // false where no shape covers the pixel
};

// Scales the scene to width x height pixels; a pixel is opaque when shapes cover half of it or more.
Raster Render(const Scene& scene, int width, int height);
