// The small notebook of the image target and the image files that suit it.
#include "tests/fuzz/image_notebook.h"

ImageSpec NotebookImage(const std::string& version, uint32_t seed)
{
    ImageSpec spec;
    spec.size = NotebookFlashSize;
    spec.headerOffset = NotebookHeaderOffset;
    spec.family = NotebookFamily;
    spec.version = version;
    spec.logo = LogoArea{NotebookLogoStart, NotebookLogoSize};
    spec.trailer = MatchingTrailer;
    spec.seed = seed;
    return spec;
}

ImageSpec RunningBios()
{
    ImageSpec spec = NotebookImage("0F.10", 1);
    spec.trailer = RunningTrailer;
    return spec;
}
