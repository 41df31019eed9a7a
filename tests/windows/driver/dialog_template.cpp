// Reading an extended dialog template out of a resource, field by field.
#include "dialog_template.h"

namespace {

// Decodes the packed bytes of an extended dialog template from front to back. ReadDialogTemplate
// drives Reader, whose larger reads are all built on Byte, so a single bounds test covers them.
// Running off the end sets a lasting failure flag and yields zeros, which lets the caller read
// many fields and ask Ok afterwards. Each read moves the shared cursor, so the order of the calls
// has to follow the order of the fields.
class Reader {
public:
    Reader(const BYTE* data, DWORD size) : base_(data), at_(data), end_(data + size) {}

    bool Ok() const { return ok_; }

    BYTE Byte()
    {
        if (at_ >= end_) {
            ok_ = false;
            return 0;
        }
        return *at_++;
    }
    WORD Word() { return static_cast<WORD>(Byte() | Byte() << 8); }
    DWORD Dword() { return Word() | static_cast<DWORD>(Word()) << 16; }
    short Short() { return static_cast<short>(Word()); }

    std::wstring String()
    {
        std::wstring text;
        // ok_ is tested too, because data ending in the middle of a character can still give a
        // nonzero word.
        for (WORD c = Word(); ok_ && c != 0; c = Word()) text += static_cast<wchar_t>(c);
        return text;
    }

    NameOrNumber Field()
    {
        NameOrNumber field;
        const BYTE* start = at_;
        const WORD first = Word();
        // 0xFFFF announces a number and 0 an absent field; any other word is already the name's
        // first character, so the cursor goes back to read it again.
        if (first == 0xFFFF) field.number = Word();
        else if (first != 0) {
            at_ = start;
            field.name = String();
        }
        return field;
    }

    // Counts from the start of the template, not from a memory address: at offset 30 it reads two
    // bytes to reach 32.
    void AlignToDword()
    {
        while (ok_ && (at_ - base_) % 4 != 0) Byte();
    }

    void Skip(WORD count)
    {
        for (WORD i = 0; i < count; ++i) Byte();
    }

private:
    const BYTE* base_;
    const BYTE* at_;
    const BYTE* end_;
    bool ok_ = true;
};

std::wstring ClassName(const NameOrNumber& field)
{
    static const wchar_t* const kPredefined[] = {L"Button", L"Edit", L"Static", L"ListBox", L"ScrollBar", L"ComboBox"};
    // 0x82, for instance, gives index 2, "Static"; a number outside the six comes back as text
    // such as "#200".
    if (field.number >= 0x80 && field.number < 0x80 + 6) return kPredefined[field.number - 0x80];
    return field.number < 0 ? field.name : L"#" + std::to_wstring(field.number);
}

}  // namespace

std::optional<DialogTemplate> ReadDialogTemplate(const BYTE* data, DWORD size)
{
    Reader in(data, size);
    if (in.Word() != 1 || in.Word() != 0xFFFF) return std::nullopt;
    DialogTemplate dialog{};
    in.Dword();  // help id
    dialog.exStyle = in.Dword();
    dialog.style = in.Dword();
    const WORD count = in.Word();
    dialog.x = in.Short();
    dialog.y = in.Short();
    dialog.cx = in.Short();
    dialog.cy = in.Short();
    dialog.menu = in.Field();
    dialog.windowClass = in.Field();
    dialog.title = in.String();
    // The font fields are present only with this style, so reading on without it would take the
    // first item for a font.
    if (!(dialog.style & DS_SETFONT)) return std::nullopt;
    dialog.pointSize = in.Word();
    dialog.weight = in.Word();
    dialog.italic = in.Byte();
    in.Byte();  // character set, which Belvane leaves to the system
    dialog.typeface = in.String();
    // Testing Ok here ends the loop early when count promises more items than the bytes hold.
    for (WORD i = 0; i < count && in.Ok(); ++i) {
        in.AlignToDword();
        TemplateItem item{};
        in.Dword();  // help id
        item.exStyle = in.Dword();
        item.style = in.Dword();
        item.x = in.Short();
        item.y = in.Short();
        item.cx = in.Short();
        item.cy = in.Short();
        item.id = static_cast<LONG>(in.Dword());
        item.windowClass = ClassName(in.Field());
        item.title = in.Field();
        item.extraBytes = in.Word();
        in.Skip(item.extraBytes);
        dialog.items.push_back(item);
    }
    if (!in.Ok()) return std::nullopt;
    return dialog;
}
