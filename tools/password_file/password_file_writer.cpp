// The bytes of a scrambled password file, as Quorin reads it with /P.
#include "tools/password_file/password_file_writer.h"

#include <algorithm>

#include "base/enum_table.h"
#include "engine/password_key.h"

namespace {

// Builds the bytes of a password file in memory, with or without a header. BuildPasswordFile looks
// up the form's layout, refuses what that form cannot carry, lays out the header if there is one
// and appends each character XORed with a key byte chosen by its position.
struct FormLayout {
    PasswordFileForm form;
    bool header;
    size_t capacity;
};

// Without a header the file must fit the 66-byte password buffer.
constexpr FormLayout FormLayouts[] = {
    {PasswordFileForm::WithHeader, true, 32},
    {PasswordFileForm::WithoutHeader, false, 66},
};
static_assert(CoversInOrder(FormLayouts, &FormLayout::form, PasswordFileForm::WithHeader,
                            PasswordFileForm::WithoutHeader),
              "a layout for each form, in its order");

// Indexing by the enum's value works only while the table keeps the enum's order, which the
// static_assert above enforces.
const FormLayout& LayoutOf(PasswordFileForm form) { return FormLayouts[size_t(form)]; }

bool AllSevenBit(const std::string& text)
{
    // Where char is signed, 80h would compare as -128 and pass without the cast.
    return std::all_of(text.begin(), text.end(), [](char c) { return uint8_t(c) <= 0x7F; });
}

bool BeginsWithTag(const std::vector<uint8_t>& bytes)
{
    return bytes.size() >= PasswordFileTagSize &&
           std::equal(bytes.begin(), bytes.begin() + PasswordFileTagSize, PasswordFileTag);
}

}  // namespace

size_t PasswordFileCapacity(PasswordFileForm form) { return LayoutOf(form).capacity; }

uint8_t ScramblePasswordCharacter(uint8_t character, size_t position)
{
    // The key repeats when the position passes its end. XOR undoes itself, so a second call at the
    // same position gives the character back.
    return uint8_t(character ^ PasswordScrambleKey[position % sizeof PasswordScrambleKey]);
}

PasswordFileBytes BuildPasswordFile(const std::string& password, PasswordFileForm form)
{
    const FormLayout& layout = LayoutOf(form);
    if (password.size() > layout.capacity) return {PasswordFileRefusal::TooLong, {}};
    if (!AllSevenBit(password)) return {PasswordFileRefusal::NotSevenBit, {}};

    PasswordFileBytes file;
    if (layout.header) {
        // The zeroed block ends where the text begins, so push_back below lands at offset 41. A
        // 5-character password gives 46 bytes with 5 in the count byte.
        file.bytes.assign(PasswordFileTextOffset, 0);
        std::copy(PasswordFileTag, PasswordFileTag + PasswordFileTagSize, file.bytes.begin());
        file.bytes[PasswordFileCountOffset] = uint8_t(password.size());
    }
    for (size_t i = 0; i < password.size(); ++i)
        file.bytes.push_back(ScramblePasswordCharacter(uint8_t(password[i]), i));
    // This has to wait for the scrambled bytes, since they are what a reader compares with the
    // tag. Fewer than 8 characters can never match.
    if (!layout.header && BeginsWithTag(file.bytes)) return {PasswordFileRefusal::LooksLikeHeader, {}};
    return file;
}
