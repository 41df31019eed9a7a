// Reads the sections, symbols and relocations of a 32-bit ELF file.
#include "platform/dos/check/elf_image.h"

#include <elf.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace {

// Loads the whole file into memory and copies structures and names out by offset, refusing a read
// that starts or, for a structure, ends beyond the file. The constructor of the image walks the
// section headers three times, for sections, symbols and relocations, and stores what it finds in
// file order. The queries after it are linear searches over those lists and never touch the file
// again.
class Bytes {
public:
    explicit Bytes(const std::string& path)
    {
        std::ifstream file(path, std::ios::binary);
        if (!file) throw std::runtime_error("cannot read " + path);
        bytes_.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }

    template <typename T>
    T At(uint64_t offset) const
    {
        if (offset + sizeof(T) > bytes_.size()) throw std::runtime_error("an ELF structure beyond the end of the file");
        T value;
        std::memcpy(&value, bytes_.data() + offset, sizeof value);
        return value;
    }

    std::string Text(uint64_t offset) const
    {
        if (offset >= bytes_.size()) throw std::runtime_error("an ELF name beyond the end of the file");
        return std::string(bytes_.data() + offset, strnlen(bytes_.data() + offset, bytes_.size() - offset));
    }

private:
    std::vector<char> bytes_;
};

}  // namespace

ElfImage::ElfImage(const std::string& path)
{
    const Bytes bytes(path);
    const Elf32_Ehdr header = bytes.At<Elf32_Ehdr>(0);
    // A file shorter than the header has already failed in the read above.
    if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS32)
        throw std::runtime_error(path + " is not a 32-bit ELF file");
    std::vector<Elf32_Shdr> headers;
    for (uint16_t i = 0; i < header.e_shnum; ++i)
        headers.push_back(bytes.At<Elf32_Shdr>(header.e_shoff + uint32_t(i) * sizeof(Elf32_Shdr)));
    // The index comes from the file; at() throws when it is out of range.
    const uint32_t sectionNames = headers.at(header.e_shstrndx).sh_offset;
    for (const Elf32_Shdr& section : headers) {
        const bool loaded = (section.sh_flags & SHF_ALLOC) != 0;
        // No header is skipped, not even the empty one at index 0, so section numbers in symbols
        // and relocations index this list directly.
        sections_.push_back({bytes.Text(sectionNames + section.sh_name), section.sh_addr, section.sh_size, loaded});
    }

    for (const Elf32_Shdr& table : headers) {
        if (table.sh_type != SHT_SYMTAB) continue;
        const uint32_t names = headers.at(table.sh_link).sh_offset;
        std::string file;
        // A partial entry at the end of the table is left out.
        for (uint32_t offset = 0; offset + sizeof(Elf32_Sym) <= table.sh_size; offset += sizeof(Elf32_Sym)) {
            const Elf32_Sym symbol = bytes.At<Elf32_Sym>(table.sh_offset + offset);
            const std::string name = bytes.Text(names + symbol.st_name);
            const bool local = ELF32_ST_BIND(symbol.st_info) == STB_LOCAL;
            // The symbols of one object follow the FILE symbol of its source.
            if (ELF32_ST_TYPE(symbol.st_info) == STT_FILE) file = name;
            // The null symbol at index 0 is kept as well, so positions match the symbol numbers
            // relocations use. Globals get an empty file name, because they follow the last FILE
            // symbol without belonging to it.
            symbols_.push_back({name, local ? file : "", symbol.st_value, symbol.st_size, symbol.st_shndx,
                                ELF32_ST_TYPE(symbol.st_info) == STT_FUNC, symbol.st_shndx == SHN_ABS});
        }
    }

    for (const Elf32_Shdr& table : headers) {
        if (table.sh_type != SHT_REL) continue;
        const Elf32_Shdr& target = headers.at(table.sh_info);
        // Relocations of sections that are not loaded, such as debug information, say nothing
        // about the running program.
        if ((target.sh_flags & SHF_ALLOC) == 0) continue;
        for (uint32_t offset = 0; offset + sizeof(Elf32_Rel) <= table.sh_size; offset += sizeof(Elf32_Rel)) {
            const Elf32_Rel relocation = bytes.At<Elf32_Rel>(table.sh_offset + offset);
            const uint32_t type = ELF32_R_TYPE(relocation.r_info);
            // Turns an address into a file offset: with the section at address 200h and file
            // offset 1000h, a relocation at 234h has its contents at 1034h.
            const uint32_t contents = target.sh_offset + (relocation.r_offset - target.sh_addr);
            // In the linked image an absolute reference holds the address it refers to.
            uint32_t value = 0;
            if (type == R_386_32) value = bytes.At<uint32_t>(contents);
            // A 16-bit field is read as two bytes, as the next two belong to something else. Other
            // relocation types keep the value 0 and are marked as not absolute.
            if (type == R_386_16) value = bytes.At<uint16_t>(contents);
            references_.push_back({relocation.r_offset, uint16_t(table.sh_info), ELF32_R_SYM(relocation.r_info),
                                   type == R_386_32 || type == R_386_16, value});
        }
    }
}

int ElfImage::SectionIndex(const std::string& name) const
{
    for (size_t i = 0; i < sections_.size(); ++i)
        if (sections_[i].name == name) return int(i);
    return -1;
}

const ElfSymbol* ElfImage::Find(const std::string& name) const
{
    const ElfSymbol* local = nullptr;
    for (const ElfSymbol& symbol : symbols_) {
        if (symbol.name != name || symbol.section == SHN_UNDEF) continue;
        // A global ends the search at once. Otherwise the last local of that name is returned, or
        // null when there is none; the pointer refers into this image's own list.
        if (symbol.file.empty()) return &symbol;
        local = &symbol;
    }
    return local;
}

std::string ElfImage::Describe(uint32_t address) const
{
    for (const ElfSymbol& symbol : symbols_) {
        // The end is exclusive: a symbol at 100h of size 20h covers 100h to 11Fh. Symbols without
        // a size cover nothing and are passed over.
        if (symbol.size != 0 && !symbol.absolute && symbol.section != SHN_UNDEF && address >= symbol.value &&
            address < symbol.value + symbol.size)
            return symbol.name;
    }
    char text[16];
    // An address inside no symbol is shown as at least four hex digits, 2Ah as 0x002A.
    std::snprintf(text, sizeof text, "0x%04X", unsigned(address));
    return text;
}
