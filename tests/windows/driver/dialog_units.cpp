// Dialog units in pixels, converted by a hidden twin of Belvane's dialog made from the same template.
#include "dialog_units.h"

#include <vector>

#include "expected_dialog.h"

namespace {

constexpr std::size_t kStyleOffset = 12;  // of DLGTEMPLATEEX: version, signature, help id, extended style

INT_PTR CALLBACK SilentDialogProc(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

}  // namespace

DialogUnits::DialogUnits(const std::wstring& belvanePath)
{
    const HMODULE module =
        LoadLibraryExW(belvanePath.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    const HRSRC found = module ? FindResourceW(module, MAKEINTRESOURCEW(kDialogId), RT_DIALOG) : nullptr;
    if (found) {
        const DWORD size = SizeofResource(module, found);
        std::vector<DWORD> copy((size + 3) / 4);  // templates must be DWORD-aligned
        memcpy(copy.data(), LockResource(LoadResource(module, found)), size);
        auto* bytes = reinterpret_cast<BYTE*>(copy.data());
        DWORD style;
        memcpy(&style, bytes + kStyleOffset, sizeof style);
        style &= ~WS_VISIBLE;
        memcpy(bytes + kStyleOffset, &style, sizeof style);
        twin_ = CreateDialogIndirectParamW(GetModuleHandleW(nullptr), reinterpret_cast<LPCDLGTEMPLATEW>(bytes), nullptr,
                                           SilentDialogProc, 0);
    }
    if (module) FreeLibrary(module);
}

DialogUnits::~DialogUnits()
{
    if (twin_) DestroyWindow(twin_);
}

// Position and size are converted apart, as the dialog manager does when it
// creates controls; converting the far corner instead can round differently.
RECT DialogUnits::ToPixels(const RECT& place) const
{
    RECT converted = place;
    MapDialogRect(twin_, &converted);
    return {converted.left, converted.top, converted.left + converted.right, converted.top + converted.bottom};
}
