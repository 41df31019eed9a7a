// Belvane's pictures: a firmware chip taking in a downward arrow, as icon and as banner.
#pragma once

#include "raster.h"

// The colours a picture is painted with.
struct Colours {
    Rgb chipTop, chipBottom, pinTop, pinBottom, mark, arrowTop, arrowBottom, arrowEdge;
};

// Shaded, for images that keep their own palette or all colours.
extern const Colours kRichColours;
// Flat and drawn from the 16 standard colours, so 16-colour images keep their shapes.
extern const Colours kBasicColours;

// 32 x 32 design units on a transparent ground; small icons want fewer, wider pins.
Scene IconScene(const Colours& colours, int pinsPerSide);

// 62 x 40 design units on a sky-blue plate, for the dialog's banner bitmap.
Scene BannerScene();
