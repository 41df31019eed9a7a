// Belvane's pictures: a firmware chip taking in a downward arrow, as icon and as banner.
#include "scenes.h"

// Builds the icon and banner scenes as ordered lists of polygons in design units. Both go through
// AddChip and then AddArrow, and since later shapes cover earlier ones, the order of calls decides
// what is visible. The palettes are filled by position, so their entries must follow the field
// order of Colours.
const Colours kRichColours = {
    {78, 84, 96},    {22, 24, 30},    {230, 230, 230}, {150, 150, 156},
    {200, 200, 200}, {120, 236, 120}, {0, 150, 40},    {0, 70, 20},
};

// Upper and lower colours are equal in each pair, so the gradients come out flat; in-between
// shades would be scattered over the nearest of the 16 colours.
const Colours kBasicColours = {
    {0, 0, 0}, {0, 0, 0}, {192, 192, 192}, {192, 192, 192}, {255, 255, 255}, {0, 255, 0}, {0, 255, 0}, {0, 128, 0},
};

namespace {

constexpr Rgb kTrace{214, 170, 60};
constexpr Rgb kSkyTop{222, 236, 252}, kSkyBottom{140, 182, 232};

Shape Box(double left, double top, double right, double bottom, Rgb upper, Rgb lower)
{
    return {{{left, top}, {right, top}, {right, bottom}, {left, bottom}}, upper, lower};
}

// A downward arrow centred on x; grow widens it on every side for an edge drawn behind it.
Shape Arrow(double x, double top, double shaftHalf, double headTop, double headHalf, double tip, double grow, Rgb upper,
            Rgb lower)
{
    // The head grows twice as much as the shaft because its edges are slanted. The icon's 1.2
    // widens a half shaft of 3.5 to 4.7 and a half head of 8.5 to 10.9.
    const double s = shaftHalf + grow, h = headHalf + grow * 2;
    return {{{x - s, top - grow},
             {x + s, top - grow},
             {x + s, headTop - grow},
             {x + h, headTop - grow},
             {x, tip + grow * 1.5},
             {x - h, headTop - grow},
             {x - s, headTop - grow}},
            upper,
            lower};
}

// A chip body with pins on both long sides; pins are spread evenly along its height.
void AddChip(Scene& scene, const Colours& c, double left, double top, double right, double bottom, int pinsPerSide,
             double pinLength)
{
    // Each pin fills the middle 40 percent of its share. The icon's body from 14 to 30 with two
    // pins has a pitch of 8, so the first pin runs from 16.4 to 19.6.
    const double pitch = (bottom - top) / pinsPerSide;
    for (int i = 0; i < pinsPerSide; ++i) {
        const double pinTop = top + pitch * (i + 0.3), pinBottom = top + pitch * (i + 0.7);
        scene.shapes.push_back(Box(left - pinLength, pinTop, left, pinBottom, c.pinTop, c.pinBottom));
        scene.shapes.push_back(Box(right, pinTop, right + pinLength, pinBottom, c.pinTop, c.pinBottom));
    }
    // The body follows the pins and the mark follows the body, which would otherwise hide it.
    scene.shapes.push_back(Box(left, top, right, bottom, c.chipTop, c.chipBottom));
    const double mark = (right - left) / 8;
    scene.shapes.push_back(Box(left + mark, bottom - mark * 2, left + mark * 2, bottom - mark, c.mark, c.mark));
}

// The widened arrow goes in first, so only a rim of it shows around the real one.
void AddArrow(Scene& scene, const Colours& c, double x, double top, double shaftHalf, double headTop, double headHalf,
              double tip, double edge)
{
    scene.shapes.push_back(Arrow(x, top, shaftHalf, headTop, headHalf, tip, edge, c.arrowEdge, c.arrowEdge));
    scene.shapes.push_back(Arrow(x, top, shaftHalf, headTop, headHalf, tip, 0, c.arrowTop, c.arrowBottom));
}

}  // namespace

Scene IconScene(const Colours& colours, int pinsPerSide)
{
    Scene scene{32, 32, {}};
    // The body spans 7 to 25, and pins of 4 reach 3 and 29, leaving a margin in the 32 units. The
    // arrow's tip at 21 lies below the chip's top at 14, so it must be added after the chip.
    AddChip(scene, colours, 7, 14, 25, 30, pinsPerSide, 4);
    AddArrow(scene, colours, 16, 1.5, 3.5, 10, 8.5, 21, 1.2);
    return scene;
}

Scene BannerScene()
{
    Scene scene{62, 40, {}};
    // Covers the whole design area and comes first, so no banner pixel is left without colour; the
    // bitmap has no transparency to fall back on.
    scene.shapes.push_back(Box(0, 0, 62, 40, kSkyTop, kSkyBottom));
    const double chipTop = 18, chipBottom = 37;
    const int pins = 3;
    // Circuit traces run out from the middle of each pin.
    for (int i = 0; i < pins; ++i) {
        // The half step matches the pin's centre in AddChip, midway between 0.3 and 0.7: the first
        // trace lies at about 21.17.
        const double y = chipTop + (chipBottom - chipTop) / pins * (i + 0.5);
        // The traces end at 16 and restart at 46, where the pins of the chip below end: 19 - 3 and
        // 43 + 3. Moving the chip or changing its pin length means changing these too.
        scene.shapes.push_back(Box(0, y - 0.5, 16, y + 0.5, kTrace, kTrace));
        scene.shapes.push_back(Box(46, y - 0.5, 62, y + 0.5, kTrace, kTrace));
    }
    AddChip(scene, kRichColours, 19, chipTop, 43, chipBottom, pins, 3);
    AddArrow(scene, kRichColours, 31, 2, 3.5, 11, 9, 24, 1);
    return scene;
}
