// The program's state in the one copy of it that the in-process tests share.
#include "tests/support/program_state.h"

#include <stdint.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "platform/host/virtual_notebook.h"
#include "tests/support/program_symbols.h"

namespace {

// Keeps a byte copy of each program variable, so that changes made by a test can be named and
// undone. RememberLoadedState takes the copies; the other two functions compare with them or write
// them back. Entry i of bytes belongs to entry i of variables, so both lists must keep the same
// order.
struct LoadedState {
    std::vector<ProgramVariable> variables = ProgramVariables();
    std::vector<std::vector<uint8_t>> bytes;
};

std::unique_ptr<LoadedState> Loaded;

}  // namespace

void RememberLoadedState()
{
    Loaded = std::make_unique<LoadedState>();
    for (const ProgramVariable& variable : Loaded->variables) {
        const uint8_t* first = static_cast<const uint8_t*>(variable.address);
        Loaded->bytes.emplace_back(first, first + variable.size);
    }
}

std::vector<std::string> StateChangedSinceLoad()
{
    if (!Loaded) return {"everything (RememberLoadedState was not called)"};
    std::vector<std::string> changed;
    for (size_t i = 0; i < Loaded->variables.size(); ++i) {
        const ProgramVariable& variable = Loaded->variables[i];
        if (std::memcmp(variable.address, Loaded->bytes[i].data(), variable.size) != 0)
            changed.push_back(variable.name);
    }
    std::sort(changed.begin(), changed.end());
    return changed;
}

void RestoreLoadedState()
{
    // The notebook is removed even when no copies exist, and before the copying, so the copies
    // have the last word on every variable.
    InstallNotebook(nullptr, {});
    if (!Loaded) return;
    for (size_t i = 0; i < Loaded->variables.size(); ++i)
        std::memcpy(Loaded->variables[i].address, Loaded->bytes[i].data(), Loaded->variables[i].size);
}
