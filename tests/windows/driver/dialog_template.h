// Reading an extended dialog template out of a resource, field by field.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

// A template field that is either absent, a number, or a name.
struct NameOrNumber {
    std::wstring name;
    int number = -1;  // -1 when the field is a name or absent
};

struct TemplateItem {
    DWORD exStyle, style;
    short x, y, cx, cy;
    LONG id;
    std::wstring windowClass;  // predefined classes come back by name ("Button", "Static", ...)
    NameOrNumber title;
    WORD extraBytes;
};

struct DialogTemplate {
    DWORD exStyle, style;
    short x, y, cx, cy;
    NameOrNumber menu, windowClass;
    std::wstring title;
    WORD pointSize, weight;
    BYTE italic;
    std::wstring typeface;
    std::vector<TemplateItem> items;
};

// Empty when the bytes are not a whole DLGTEMPLATEEX with a font.
std::optional<DialogTemplate> ReadDialogTemplate(const BYTE* data, DWORD size);
