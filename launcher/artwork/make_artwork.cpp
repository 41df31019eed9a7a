// Build-time generator of Belvane's icon file and banner bitmap file.
#include <cstdio>

#include "image_files.h"
#include "scenes.h"

// Renders the icon at two sizes, each in flat 16-colour and shaded 256-colour form, and the banner
// at one pixel per design unit. The bitmap is written only after the icon succeeded; a wrong
// argument count exits with 2, a failed write with 1.
int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_artwork ICON.ico BANNER.bmp\n");
        return 2;
    }
    const std::vector<IconImage> icon = {
        {Render(IconScene(kBasicColours, 2), 16, 16), 4},
        {Render(IconScene(kRichColours, 2), 16, 16), 8},
        {Render(IconScene(kBasicColours, 4), 32, 32), 4},
        {Render(IconScene(kRichColours, 4), 32, 32), 8},
    };
    const bool ok = WriteIconFile(argv[1], icon) && WriteBitmapFile(argv[2], Render(BannerScene(), 62, 40));
    if (!ok) std::fprintf(stderr, "make_artwork: cannot write %s or %s\n", argv[1], argv[2]);
    return ok ? 0 : 1;
}
