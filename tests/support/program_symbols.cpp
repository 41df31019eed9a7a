// The program's variables in this test program: the names its objects define, listed by the build
// (program_symbols.inc, from nm), looked up in the symbol table of /proc/self/exe.
#include "tests/support/program_symbols.h"

#include <cxxabi.h>
#include <elf.h>
#include <stdint.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <stdexcept>
#include <utility>

// Placed by the linker at the start of this executable: its address against its value in the symbol
// table says where the executable was loaded.
extern "C" char __executable_start[];

namespace {

struct DefinedName {
    const char* file;  // the source of a variable of one object; "" for a global one
    const char* name;
};

const DefinedName ProgramNames[] = {
#include "program_symbols.inc"
};

std::string Demangled(const char* name)
{
    int status = 0;
    char* text = abi::__cxa_demangle(name, nullptr, nullptr, &status);
    std::string readable = status == 0 ? text : name;
    std::free(text);
    const std::string unnamed = "(anonymous namespace)::";
    if (readable.compare(0, unnamed.size(), unnamed) == 0) readable.erase(0, unnamed.size());
    return readable;
}

// Reads only the parts it is asked for: the tables of a test program are a small part of its file.
class ElfFile {
public:
    explicit ElfFile(const char* path) : file_(path, std::ios::binary)
    {
        const Elf64_Ehdr header = At<Elf64_Ehdr>(0);
        if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64)
            throw std::runtime_error(std::string("not a 64-bit ELF file: ") + path);
        for (uint16_t i = 0; i < header.e_shnum; ++i)
            sections_.push_back(At<Elf64_Shdr>(header.e_shoff + uint64_t(i) * sizeof(Elf64_Shdr)));
        sectionNames_ = Contents(Section(header.e_shstrndx));
    }

    template <typename T>
    T At(uint64_t offset)
    {
        T value;
        file_.seekg(std::streamoff(offset));
        if (!file_.read(reinterpret_cast<char*>(&value), sizeof value))
            throw std::runtime_error("an ELF structure beyond the end of the file");
        return value;
    }

    std::vector<char> Contents(const Elf64_Shdr& section)
    {
        std::vector<char> bytes(section.sh_size + 1, '\0');
        file_.seekg(std::streamoff(section.sh_offset));
        if (!file_.read(bytes.data(), std::streamsize(section.sh_size)))
            throw std::runtime_error("an ELF section beyond the end of the file");
        return bytes;
    }

    const Elf64_Shdr& Section(size_t index) const { return sections_.at(index); }
    const std::vector<Elf64_Shdr>& Sections() const { return sections_; }
    std::string SectionName(size_t index) const { return &sectionNames_.at(Section(index).sh_name); }

private:
    std::ifstream file_;
    std::vector<Elf64_Shdr> sections_;
    std::vector<char> sectionNames_;
};

struct FoundSymbol {
    std::string name;
    uint64_t value;
    uint64_t size;
};

}  // namespace

std::vector<ProgramVariable> ProgramVariables()
{
    std::set<std::pair<std::string, std::string>> listed;
    for (const DefinedName& defined : ProgramNames) listed.emplace(defined.file, defined.name);

    ElfFile elf("/proc/self/exe");
    std::vector<FoundSymbol> found;
    uint64_t executableStart = 0;
    bool startFound = false;
    for (const Elf64_Shdr& table : elf.Sections()) {
        if (table.sh_type != SHT_SYMTAB) continue;
        const std::vector<char> symbols = elf.Contents(table);
        const std::vector<char> names = elf.Contents(elf.Section(table.sh_link));
        // A symbol of one object follows the FILE symbol of its source.
        std::string file;
        for (size_t offset = 0; offset + sizeof(Elf64_Sym) <= table.sh_size; offset += sizeof(Elf64_Sym)) {
            Elf64_Sym symbol;
            std::memcpy(&symbol, symbols.data() + offset, sizeof symbol);
            const char* name = &names.at(symbol.st_name);
            const bool local = ELF64_ST_BIND(symbol.st_info) == STB_LOCAL;
            if (ELF64_ST_TYPE(symbol.st_info) == STT_FILE) file = name;
            if (!local && std::strcmp(name, "__executable_start") == 0) {
                executableStart = symbol.st_value;
                startFound = true;
            }
            if (ELF64_ST_TYPE(symbol.st_info) != STT_OBJECT || symbol.st_size == 0 || symbol.st_shndx == SHN_UNDEF ||
                symbol.st_shndx >= SHN_LORESERVE || listed.count({local ? file : "", name}) == 0)
                continue;
            const std::string section = elf.SectionName(symbol.st_shndx);
            if (section == ".data" || section == ".bss")
                found.push_back({Demangled(name), symbol.st_value, symbol.st_size});
        }
    }
    if (!startFound || found.empty())
        throw std::runtime_error("the program's variables are not in the symbol table of /proc/self/exe");

    std::vector<ProgramVariable> variables;
    for (const FoundSymbol& symbol : found)
        variables.push_back({symbol.name, __executable_start + (symbol.value - executableStart), symbol.size});
    return variables;
}
