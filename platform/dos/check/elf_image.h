// A linked 16-bit DOS program as the linker leaves it (32-bit ELF, relocations kept with -q): its
// sections, symbols and the places one part of it refers to another.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

struct ElfSection {
    std::string name;
    uint32_t address;
    uint32_t size;
    bool loaded;  // part of the program's memory image
};

struct ElfSymbol {
    std::string name;
    std::string file;  // the source of a symbol of one object; "" for a global one
    uint32_t value;
    uint32_t size;
    uint16_t section;  // index into Sections(), or a special index (absolute, undefined)
    bool function;
    bool absolute;
};

// A relocation of the program's memory image: at `place`, a reference to `symbol`; `target` is the
// address an absolute reference holds (0 for a relative one, whose target is the symbol's).
struct ElfReference {
    uint32_t place;
    uint16_t placeSection;
    size_t symbol;
    bool absolute;
    uint32_t target;
};

class ElfImage {
public:
    // Throws std::runtime_error with what is wrong.
    explicit ElfImage(const std::string& path);

    const std::vector<ElfSection>& Sections() const { return sections_; }
    const std::vector<ElfSymbol>& Symbols() const { return symbols_; }
    const std::vector<ElfReference>& References() const { return references_; }
    // Index of the section named so, or -1.
    int SectionIndex(const std::string& name) const;
    // The symbol named so (global first); null when there is none.
    const ElfSymbol* Find(const std::string& name) const;
    // The function or object whose bytes hold `address`: "Name" or "0x1234".
    std::string Describe(uint32_t address) const;

private:
    std::vector<ElfSection> sections_;
    std::vector<ElfSymbol> symbols_;
    std::vector<ElfReference> references_;
};
