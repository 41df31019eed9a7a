// Checks of Belvane.exe's resources, read with the program loaded as data.
#include "resource_checks.h"

#include <windows.h>

#include <cstdlib>
#include <vector>

#include "check.h"
#include "dialog_template.h"
#include "expected_dialog.h"

namespace {

// Compares the program's icons, bitmap, dialog template and version block with the expected
// values, reading the stored bytes directly. CheckResources loads the module and hands it to one
// check per resource kind; these fetch their bytes through Find and decode them with Word and
// Dword, or with ReadDialogTemplate for the dialog. A check that guards later reads ends its
// function or skips that image on failure, while plain value comparisons carry on, so one run can
// report several differences. The version block is read from the file by path, not through the
// module.
struct ResourceBytes {
    const BYTE* data = nullptr;
    DWORD size = 0;
};

// A missing resource gives null data and size 0, which callers test before reading. The pointer
// refers to the loaded module's own memory, so it must not be used after FreeLibrary.
ResourceBytes Find(HMODULE module, int id, LPCWSTR type)
{
    const HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(id), type);
    if (!found) return {};
    return {static_cast<const BYTE*>(LockResource(LoadResource(module, found))), SizeofResource(module, found)};
}

// Puts the little-endian value together byte by byte, so the address needs no alignment.
WORD Word(const BYTE* p) { return static_cast<WORD>(p[0] | p[1] << 8); }

DWORD Dword(const BYTE* p) { return Word(p) | static_cast<DWORD>(Word(p + 2)) << 16; }

// Works on its own copy, so the caller's text keeps its case for messages and other comparisons.
std::wstring Upper(std::wstring text)
{
    CharUpperBuffW(text.data(), static_cast<DWORD>(text.size()));
    return text;
}

struct IconImage {
    int width, height, bitsPerPixel;
};

// The colour count in the messages is 1 << bitsPerPixel: 4 bits give 16 colours, 8 bits give 256.
const std::vector<IconImage> kIconImages = {{16, 16, 4}, {16, 16, 8}, {32, 32, 4}, {32, 32, 8}};

// Each image is judged by its own bitmap header, not only by the group's directory.
void CheckIconGroup(HMODULE module)
{
    const ResourceBytes group = Find(module, kIconGroupId, RT_GROUP_ICON);
    if (!Check(group.data && group.size >= 6, "icon group 128 exists")) return;
    const WORD count = Word(group.data + 4);
    CheckEqual(count, kIconImages.size(), "icon group 128 image count");
    // The directory is a 6-byte header and 14 bytes per image, so four images need 62 bytes.
    // Without this check a count too large for the block would send the loop past its end.
    if (!Check(group.size >= 6u + 14u * count, "icon group 128 directory complete")) return;
    std::vector<bool> seen(kIconImages.size());
    for (WORD i = 0; i < count; ++i) {
        const BYTE* entry = group.data + 6 + 14 * i;
        const std::string name = "icon group 128 image " + std::to_string(i);
        // The last word of a directory entry is the resource id of the image, which need not match
        // its position in the group.
        const ResourceBytes image = Find(module, Word(entry + 12), RT_ICON);
        // 40 bytes is the size of the bitmap header read below; a bad image is skipped and the
        // rest are still checked.
        if (!Check(image.data && image.size >= 40, name + " exists")) continue;
        const int width = static_cast<int>(Dword(image.data + 4));
        const int height = static_cast<int>(Dword(image.data + 8)) / 2;  // colour and mask stacked
        const int bits = Word(image.data + 14);
        CheckEqual(entry[0], width, name + " directory width");
        // The directory keeps the colour count in one byte, where 256 does not fit and is written
        // as 0.
        CheckEqual(entry[2], bits == 4 ? 16 : 0, name + " directory colour count");
        Check(CreateIconFromResourceEx(const_cast<BYTE*>(image.data), image.size, TRUE, 0x00030000, width, height, 0) !=
                  nullptr,
              name + " can be made into an icon");
        // A duplicate marks the same slot again, so a group of four with one format twice passes
        // the count but fails below for the format it lacks.
        for (std::size_t k = 0; k < kIconImages.size(); ++k)
            if (kIconImages[k].width == width && kIconImages[k].height == height && kIconImages[k].bitsPerPixel == bits)
                seen[k] = true;
    }
    for (std::size_t k = 0; k < kIconImages.size(); ++k)
        Check(seen[k], "icon group 128 holds " + std::to_string(kIconImages[k].width) + "x" +
                           std::to_string(kIconImages[k].height) + " with " +
                           std::to_string(1 << kIconImages[k].bitsPerPixel) + " colours");
}

void CheckBitmap(HMODULE module)
{
    const ResourceBytes bitmap = Find(module, kBitmapId, RT_BITMAP);
    if (!Check(bitmap.data && bitmap.size >= 40, "bitmap 131 exists")) return;
    CheckEqual(static_cast<LONG>(Dword(bitmap.data + 4)), kBitmapSize.cx, "bitmap 131 width");
    // A bitmap stored top row first has a negative height, so only the magnitude is compared.
    CheckEqual(std::abs(static_cast<LONG>(Dword(bitmap.data + 8))), kBitmapSize.cy, "bitmap 131 height");
    CheckEqual(Word(bitmap.data + 14), 24, "bitmap 131 bits per pixel");
    CheckEqual(Dword(bitmap.data + 16), BI_RGB, "bitmap 131 uncompressed");
    // Bitmap rows are padded to a multiple of four bytes: a width of 5 pixels takes 15 bytes and
    // is rounded up to 16.
    const DWORD rowBytes = (kBitmapSize.cx * 3 + 3) / 4 * 4;
    Check(bitmap.size >= 40 + rowBytes * kBitmapSize.cy, "bitmap 131 holds all its pixels");
}

void CheckTemplateItem(const TemplateItem& item, const ExpectedControl& expected, std::size_t index)
{
    const std::string name = "template control " + std::to_string(index + 1);
    CheckEqual(item.id, expected.id, name + " id");
    // Class names are not case-sensitive; resource compilers differ in how they store them.
    CheckEqual(Upper(item.windowClass), Upper(ClassOf(expected.kind)), name + " class");
    // An expected control with null text is one that shows the bitmap; its title is then a
    // resource number, not a string.
    if (expected.text) CheckEqual(item.title.name, expected.text, name + " text");
    else CheckEqual(item.title.number, kBitmapId, name + " shows bitmap");
    CheckBits(item.style, FullStyle(expected), name + " style");
    CheckBits(item.exStyle, expected.exStyles, name + " extended style");
    CheckEqual(item.x, expected.place.left, name + " x");
    CheckEqual(item.y, expected.place.top, name + " y");
    // In the expected rectangle, right and bottom hold the width and height, not the far edges.
    CheckEqual(item.cx, expected.place.right, name + " width");
    CheckEqual(item.cy, expected.place.bottom, name + " height");
}

void CheckDialogTemplate(HMODULE module)
{
    const ResourceBytes bytes = Find(module, kDialogId, RT_DIALOG);
    // A missing dialog and an unreadable one both end as an empty optional, so the next check
    // covers both.
    const auto dialog = bytes.data ? ReadDialogTemplate(bytes.data, bytes.size) : std::nullopt;
    if (!Check(dialog.has_value(), "dialog 102 is a whole extended template with a font")) return;
    CheckBits(dialog->style, kDialogStyle, "dialog 102 style");
    CheckBits(dialog->exStyle, kDialogExStyle, "dialog 102 extended style");
    CheckEqual(dialog->x, 0, "dialog 102 x");
    CheckEqual(dialog->y, 0, "dialog 102 y");
    CheckEqual(dialog->cx, kDialogSize.cx, "dialog 102 width");
    CheckEqual(dialog->cy, kDialogSize.cy, "dialog 102 height");
    // An empty name with a negative number means the template gives neither form of reference.
    Check(dialog->menu.name.empty() && dialog->menu.number < 0, "dialog 102 has no menu");
    Check(dialog->windowClass.name.empty() && dialog->windowClass.number < 0,
          "dialog 102 uses the standard dialog class");
    CheckEqual(dialog->title, kCaption, "dialog 102 caption");
    CheckEqual(dialog->typeface, kFontName, "dialog 102 font name");
    CheckEqual(dialog->pointSize, kFontPoints, "dialog 102 font size");
    CheckEqual(dialog->weight, kFontWeight, "dialog 102 font weight");
    CheckEqual(dialog->italic, 0, "dialog 102 font not italic");
    // Ends here on a mismatch, because the loop uses one index for both lists.
    if (!CheckEqual(dialog->items.size(), kControls.size(), "dialog 102 control count")) return;
    for (std::size_t i = 0; i < kControls.size(); ++i) CheckTemplateItem(dialog->items[i], kControls[i], i);
}

std::wstring VersionString(const std::vector<BYTE>& block, const std::wstring& language, const wchar_t* name)
{
    void* value = nullptr;
    UINT length = 0;
    const std::wstring path = L"\\StringFileInfo\\" + language + L"\\" + name;
    // The placeholder makes an absent string fail its comparison and show up as such in the
    // message.
    if (!VerQueryValueW(block.data(), path.c_str(), &value, &length) || length == 0) return L"(missing)";
    return static_cast<const wchar_t*>(value);
}

void CheckVersionBlock(const std::wstring& path)
{
    // The size is 0 when the file has no version data, which leaves the vector empty and fails the
    // check before anything is read.
    std::vector<BYTE> block(GetFileVersionInfoSizeW(path.c_str(), nullptr));
    if (!Check(!block.empty() && GetFileVersionInfoW(path.c_str(), 0, block.size(), block.data()),
               "version block exists"))
        return;
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    if (Check(VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length) && length >= sizeof *fixed,
              "version block fixed part")) {
        // Each half packs two numbers, 16 bits apiece: 0x00010000 is 1.0 and 0x00000001 is 0.1,
        // together 1.0.0.1.
        CheckBits(fixed->dwFileVersionMS, 0x00010000, "file version high (1.0)");
        CheckBits(fixed->dwFileVersionLS, 0x00000001, "file version low (0.1)");
        CheckBits(fixed->dwProductVersionMS, 0x00010000, "product version high (1.0)");
        CheckBits(fixed->dwProductVersionLS, 0x00000001, "product version low (0.1)");
        CheckBits(fixed->dwFileOS, VOS__WINDOWS32, "operating system Win32");
        CheckBits(fixed->dwFileType, VFT_APP, "file type application");
    }
    WORD* translation = nullptr;
    if (!Check(VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation),
                              &length) &&
                   length >= 4,
               "version block names its language"))
        return;
    // Eight hexadecimal digits and the terminator: language 0x0409 with code page 0x04b0 becomes
    // 040904b0, the name of the string table to look in. Only the first translation listed is
    // used.
    wchar_t language[9];
    swprintf(language, 9, L"%04x%04x", translation[0], translation[1]);
    const std::vector<std::pair<const wchar_t*, const wchar_t*>> kStrings = {
        {L"FileVersion", L"1.0.0.1"},          {L"ProductVersion", L"1.0.0.1"}, {L"InternalName", L"Belvane.exe"},
        {L"OriginalFilename", L"Belvane.exe"}, {L"ProductName", L"Belvane"},
    };
    for (const auto& [name, value] : kStrings)
        CheckEqual(VersionString(block, language, name), value, "version string " + Narrow(name));
    const std::wstring description = VersionString(block, language, L"FileDescription");
    Check(description != L"(missing)" && description.find(L'\n') == std::wstring::npos,
          "version string FileDescription is one line: \"" + Narrow(description) + "\"");
}

}  // namespace

void CheckResources(const std::wstring& belvanePath)
{
    BeginCase("resources");
    // Loaded as data, the program is mapped without running any of its code.
    const HMODULE module =
        LoadLibraryExW(belvanePath.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    if (!Check(module != nullptr, "Belvane.exe loads as a data module")) return;
    CheckIconGroup(module);
    CheckBitmap(module);
    CheckDialogTemplate(module);
    // Released only after the three checks that read through pointers into the module.
    FreeLibrary(module);
    CheckVersionBlock(belvanePath);
}
