// Writing rasters as a Windows icon file and a 24-bit bitmap file.
#include "image_files.h"

#include <cstdint>
#include <fstream>
#include <set>
#include <tuple>

namespace {

using Bytes = std::vector<std::uint8_t>;

// The 16 colours every Windows display can show.
const std::vector<Rgb> kSixteenColours = {
    {0, 0, 0},     {128, 0, 0},     {0, 128, 0},     {128, 128, 0},   {0, 0, 128}, {128, 0, 128},
    {0, 128, 128}, {192, 192, 192}, {128, 128, 128}, {255, 0, 0},     {0, 255, 0}, {255, 255, 0},
    {0, 0, 255},   {255, 0, 255},   {0, 255, 255},   {255, 255, 255},
};

// Low byte goes out first whatever the machine's own byte order, so 0x1234 becomes 34 12; bits
// above the low 16 are dropped.
void Put16(Bytes& out, unsigned value)
{
    out.push_back(value & 0xFF);
    out.push_back((value >> 8) & 0xFF);
}

// The low half goes first, which with Put16 gives full little-endian order: 0x12345678 becomes 78
// 56 34 12.
void Put32(Bytes& out, std::uint32_t value)
{
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

// Pixel rows in both file formats are padded to whole 32-bit units, so the bits are rounded up to
// 32 before turning into bytes. 62 pixels at 24 bits are 1488 bits, which gives 47 units or 188
// bytes; 16 pixels at 1 bit still take 4 bytes.
int RowBytes(int width, int bitsPerPixel) { return (width * bitsPerPixel + 31) / 32 * 4; }

// Writes exactly 40 bytes, the size its first field announces; callers count on that when they
// work out offsets. A positive height marks the rows as stored bottom-up.
void PutInfoHeader(Bytes& out, int width, int height, int bitsPerPixel, std::uint32_t imageBytes,
                   std::uint32_t paletteSize)
{
    Put32(out, 40);
    Put32(out, width);
    Put32(out, height);
    Put16(out, 1);
    Put16(out, bitsPerPixel);
    Put32(out, 0);  // uncompressed
    Put32(out, imageBytes);
    Put32(out, 0);
    Put32(out, 0);
    Put32(out, paletteSize);
    Put32(out, 0);
}

// Squared distance over the three channels is enough for ranking and peaks at 3 * 255 * 255 =
// 195075, far below the starting value. The strict comparison gives ties to the lowest index, so
// duplicate entries at the end of a palette are not picked.
int Nearest(const std::vector<Rgb>& palette, Rgb c)
{
    int best = 0, bestDistance = 1 << 30;
    for (std::size_t i = 0; i < palette.size(); ++i) {
        const int dr = palette[i].r - c.r, dg = palette[i].g - c.g, db = palette[i].b - c.b;
        const int distance = dr * dr + dg * dg + db * db;
        if (distance < bestDistance) {
            best = static_cast<int>(i);
            bestDistance = distance;
        }
    }
    return best;
}

// The raster's own colours, coarsened until they fit in 256 entries.
std::vector<Rgb> OwnPalette(const Raster& raster)
{
    // Each round drops one more low bit per channel. At the latest the mask 0xC0 ends the loop,
    // since four levels per channel make at most 64 colours.
    for (std::uint8_t keep = 0xFF;; keep <<= 1) {
        // Black is put in up front and sorts first, so index 0 is black even if the raster has
        // none; IconBits relies on that for transparent pixels.
        std::set<std::tuple<int, int, int>> colours{{0, 0, 0}};
        for (std::size_t i = 0; i < raster.colour.size(); ++i)
            if (raster.opaque[i])
                colours.insert({raster.colour[i].r & keep, raster.colour[i].g & keep, raster.colour[i].b & keep});
        if (colours.size() <= 256) {
            std::vector<Rgb> palette;
            for (const auto& [r, g, b] : colours)
                palette.push_back(
                    {static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g), static_cast<std::uint8_t>(b)});
            // The header is written with a palette size of 0, which means the full 256 entries at
            // 8 bits, so a shorter palette would shift the pixel data.
            palette.resize(256, Rgb{0, 0, 0});
            return palette;
        }
    }
}

// Palette, colour bits and transparency mask of one icon image, as the icon file holds it.
Bytes IconBits(const Raster& raster, const std::vector<Rgb>& palette, int bitsPerPixel)
{
    // Colour and mask rows are padded separately: 16 pixels take 8 bytes at 4 bits and 4 bytes in
    // the mask.
    const int colourRow = RowBytes(raster.width, bitsPerPixel), maskRow = RowBytes(raster.width, 1);
    Bytes out;
    // An icon's header counts the colour rows and the mask rows together, hence twice the height:
    // a 16 x 16 image announces 32.
    PutInfoHeader(out, raster.width, raster.height * 2, bitsPerPixel, (colourRow + maskRow) * raster.height, 0);
    for (const Rgb& c : palette) {
        out.push_back(c.b);
        out.push_back(c.g);
        out.push_back(c.r);
        out.push_back(0);
    }
    Bytes colour(colourRow * raster.height), mask(maskRow * raster.height);
    // Pixels are packed into whole bytes, so bitsPerPixel has to divide 8; a larger value would
    // make this zero and break the divisions below.
    const int perByte = 8 / bitsPerPixel;
    for (int y = 0; y < raster.height; ++y) {
        // Rasters run from the top, the file from the bottom: raster row 0 lands in the last
        // stored row.
        const int row = raster.height - 1 - y;
        for (int x = 0; x < raster.width; ++x) {
            const int i = y * raster.width + x;
            // Transparent pixels must be black, because Windows combines the colour bits with the
            // screen by XOR where the mask is set; other colours would tint the background.
            const int index = raster.opaque[i] ? Nearest(palette, raster.colour[i]) : 0;
            // The leftmost pixel takes the highest bits. At 4 bits x = 0 shifts by 4 and x = 1 by
            // 0; at 8 bits the shift stays 0.
            const int shift = (perByte - 1 - x % perByte) * bitsPerPixel;
            colour[row * colourRow + x / perByte] |= index << shift;
            // A set mask bit means transparent. For x = 10 this is bit 0x20 of the row's second
            // byte.
            if (!raster.opaque[i]) mask[row * maskRow + x / 8] |= 0x80 >> (x % 8);
        }
    }
    out.insert(out.end(), colour.begin(), colour.end());
    out.insert(out.end(), mask.begin(), mask.end());
    return out;
}

// Binary mode keeps Windows from turning each 0x0A byte into two. A failed open leaves the stream
// in an error state, so the write does nothing and the result is false.
bool WriteFile(const std::string& path, const Bytes& bytes)
{
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return static_cast<bool>(file);
}

}  // namespace

bool WriteIconFile(const std::string& path, const std::vector<IconImage>& images)
{
    // The raster pointer borrows from the caller's images, which outlive this list; only the
    // encoded bytes are owned here.
    struct Entry {
        const Raster* raster;
        int bitsPerPixel;
        Bytes image;
    };
    std::vector<Entry> entries;
    for (const IconImage& i : images) {
        const std::vector<Rgb> palette = i.bitsPerPixel == 4 ? kSixteenColours : OwnPalette(i.raster);
        entries.push_back({&i.raster, i.bitsPerPixel, IconBits(i.raster, palette, i.bitsPerPixel)});
    }
    Bytes out;
    Put16(out, 0);
    Put16(out, 1);  // icon, not cursor
    Put16(out, entries.size());
    // Image data starts after the 6-byte header and one 16-byte entry per image: four images put
    // the first at 70. A 16 x 16 image at 4 bits takes 40 + 64 + 192 = 296 bytes, so the next
    // starts at 366.
    std::uint32_t offset = 6 + 16 * entries.size();
    for (const Entry& e : entries) {
        out.push_back(e.raster->width);
        out.push_back(e.raster->height);
        out.push_back(e.bitsPerPixel == 4 ? 16 : 0);  // 0 stands for 256 colours
        out.push_back(0);
        Put16(out, 1);
        Put16(out, e.bitsPerPixel);
        Put32(out, e.image.size());
        Put32(out, offset);
        offset += e.image.size();
    }
    // Same order as the entries above, or their offsets would point at the wrong images.
    for (const Entry& e : entries) out.insert(out.end(), e.image.begin(), e.image.end());
    return WriteFile(path, out);
}

bool WriteBitmapFile(const std::string& path, const Raster& raster)
{
    const int row = RowBytes(raster.width, 24);
    const std::uint32_t pixelBytes = row * raster.height;
    Bytes out{'B', 'M'};
    // The file header is 14 bytes and the info header 40. A 62 x 40 picture has 188 * 40 = 7520
    // pixel bytes, so the file size is 7574 and the pixels start at 54.
    Put32(out, 14 + 40 + pixelBytes);
    Put32(out, 0);
    Put32(out, 14 + 40);
    PutInfoHeader(out, raster.width, raster.height, 24, pixelBytes, 0);
    for (int y = raster.height - 1; y >= 0; --y) {
        for (int x = 0; x < raster.width; ++x) {
            const Rgb c = raster.colour[y * raster.width + x];
            out.push_back(c.b);
            out.push_back(c.g);
            out.push_back(c.r);
        }
        // Fills the row up to its padded length: 62 pixels use 186 of 188 bytes, so two zeros
        // follow.
        out.resize(out.size() + row - raster.width * 3, 0);
    }
    return WriteFile(path, out);
}
