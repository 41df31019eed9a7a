// Checks a linked DOS program before it is written out, and fails its build when a check fails:
//   - each stack against the deepest path of calls from its root (gcc's -fcallgraph-info=su), with a
//     margin left for what interrupts and the BIOS push onto it;
//   - a resident program's resident part against its load-only part (the .load section, cut off
//     when the program stays resident): nothing resident may refer to it.
// dos_program_check PROGRAM.ELF GRAPHS.TXT [--stack NAME ROOT SIZE MARGIN]...
//   GRAPHS.TXT lists the .ci files, one a line; SIZE is a number, or a symbol: an object's size (the
//   array a handler's stack is) or an absolute symbol's value (the linker script's STACK_SIZE).
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/dos/check/call_graph.h"
#include "platform/dos/check/elf_image.h"

namespace {

struct StackCheck {
    std::string name;
    std::string root;
    std::string size;
    uint32_t margin;
};

uint32_t StackBytes(const ElfImage& elf, const std::string& size)
{
    if (!size.empty() && size.find_first_not_of("0123456789") == std::string::npos) return uint32_t(std::stoul(size));
    const ElfSymbol* symbol = elf.Find(size);
    if (symbol == nullptr) throw std::runtime_error("no symbol " + size + " for a stack's size");
    return symbol->absolute ? symbol->value : symbol->size;
}

// Every function whose address the program's image holds: through a pointer it may be called from
// any indirect call. Those in assembly are entries for interrupts, not called from C++.
std::vector<FunctionKey> AddressTaken(const ElfImage& elf, const CallGraph& graph)
{
    std::vector<FunctionKey> taken;
    for (const ElfReference& reference : elf.References()) {
        if (!reference.absolute) continue;
        for (const ElfSymbol& symbol : elf.Symbols()) {
            const FunctionKey key = {symbol.name, symbol.file};
            if (!symbol.function || symbol.value != reference.target || !graph.Defines(key)) continue;
            if (std::find(taken.begin(), taken.end(), key) == taken.end()) taken.push_back(key);
        }
    }
    return taken;
}

// A reference from the resident part into .load would read freed memory once the program is resident.
// The runtime's start is the one exception: it moves .load into place and enters the program there,
// all before anything is resident.
std::vector<std::string> ResidentReferencesToLoadOnly(const ElfImage& elf)
{
    const int load = elf.SectionIndex(".load");
    std::vector<std::string> problems;
    if (load < 0 || elf.Sections()[size_t(load)].size == 0) return problems;
    const ElfSymbol* start = elf.Find("StartRuntime");
    for (const ElfReference& reference : elf.References()) {
        const ElfSymbol& symbol = elf.Symbols().at(reference.symbol);
        if (reference.placeSection == load || symbol.section != load) continue;
        if (start != nullptr && reference.place >= start->value && reference.place < start->value + start->size)
            continue;
        const std::string target =
            symbol.name.empty() || symbol.name == ".load" ? elf.Describe(reference.target) : symbol.name;
        problems.push_back(ReadableName(elf.Describe(reference.place)) + " refers to " + ReadableName(target) +
                           ", which is load-only");
    }
    return problems;
}

std::string Joined(const std::vector<std::string>& steps)
{
    std::string text;
    for (const std::string& step : steps) text += (text.empty() ? "" : " > ") + step;
    return text;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: dos_program_check PROGRAM.ELF GRAPHS.TXT [--stack NAME ROOT SIZE MARGIN]...\n");
        return 2;
    }
    const std::string elfPath = argv[1];
    // The program's own name: QUORIN.COM for .../QUORIN.COM.elf.
    std::string program = elfPath.substr(elfPath.rfind('/') + 1);
    if (program.size() > 4 && program.compare(program.size() - 4, 4, ".elf") == 0) program.resize(program.size() - 4);
    std::vector<StackCheck> stacks;
    for (int i = 3; i < argc; i += 5) {
        if (std::string(argv[i]) != "--stack" || i + 4 >= argc) {
            std::fprintf(stderr, "dos_program_check: expected --stack NAME ROOT SIZE MARGIN\n");
            return 2;
        }
        stacks.push_back({argv[i + 1], argv[i + 2], argv[i + 3], uint32_t(std::stoul(argv[i + 4]))});
    }
    try {
        const ElfImage elf(elfPath);
        CallGraph graph;
        std::ifstream list(argv[2]);
        for (std::string line; std::getline(list, line);)
            if (!line.empty()) graph.Read(line);
        for (const ElfSymbol& symbol : elf.Symbols())
            for (const ElfSymbol& other : elf.Symbols())
                if (symbol.function && other.function && symbol.value == other.value && symbol.name != other.name)
                    graph.AddAlias(symbol.name, other.name);
        graph.SetIndirectTargets(AddressTaken(elf, graph));

        bool failed = false;
        for (const std::string& problem : ResidentReferencesToLoadOnly(elf)) {
            std::fprintf(stderr, "%s: %s\n", program.c_str(), problem.c_str());
            failed = true;
        }
        for (const StackCheck& stack : stacks) {
            const ElfSymbol* root = elf.Find(stack.root);
            if (root == nullptr) throw std::runtime_error("no function " + stack.root + " for the " + stack.name);
            const StackPath worst = graph.Worst({root->name, root->file});
            const uint32_t size = StackBytes(elf, stack.size);
            const bool fits = worst.bytes + stack.margin <= size;
            std::fprintf(fits ? stdout : stderr, "-- %s %s: %u bytes; its deepest path %u bytes, %s %u kept free: %s\n",
                         program.c_str(), stack.name.c_str(), unsigned(size), unsigned(worst.bytes),
                         fits ? "with at least" : "leaving less than the", unsigned(stack.margin),
                         Joined(worst.steps).c_str());
            failed |= !fits;
        }
        return failed ? 1 : 0;
    } catch (const std::exception& problem) {
        std::fprintf(stderr, "%s: %s\n", program.c_str(), problem.what());
        return 1;
    }
}
