// Reads gcc's call graph files and finds the deepest path of stack frames from a root.
#include "platform/dos/check/call_graph.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <set>
#include <stdexcept>

namespace {

// Builds one graph from many per-object files and bounds the stack below a root by a longest-path
// search. The files must be read and the aliases and indirect targets set before the search,
// because names are resolved while the graph is walked, not when it is read. The search first
// rejects recursion through direct calls, then folds functions that can reach each other through
// pointers into one component and adds up frames from the callees upward. This key is the target
// name that stands for a call through a pointer.
const FunctionKey IndirectCall = {"__indirect_call", ""};

// The quoted value after `field` in a line of the file, escapes kept as they are.
bool QuotedValue(const std::string& line, const std::string& field, std::string& value)
{
    const size_t start = line.find(field + ": \"");
    if (start == std::string::npos) return false;
    // The 3 skips the colon, the space and the opening quote after the field name.
    size_t end = start + field.size() + 3;
    const size_t first = end;
    while (end < line.size() && line[end] != '"') end += line[end] == '\\' ? 2 : 1;
    value = line.substr(first, end - first);
    // False when the closing quote is missing; a backslash as the last character steps past the
    // end and fails here too.
    return end < line.size();
}

// A title is the symbol of a global function, or "source path:symbol" for one of a single object.
FunctionKey KeyOf(const std::string& title)
{
    // The last colon splits the title, so a colon inside the path stays with the path:
    // "src/a.cpp:Run" gives {"Run", "a.cpp"}.
    const size_t colon = title.rfind(':');
    if (colon == std::string::npos) return {title, ""};
    const std::string path = title.substr(0, colon);
    const size_t slash = path.rfind('/');
    return {title.substr(colon + 1), slash == std::string::npos ? path : path.substr(slash + 1)};
}

}  // namespace

std::string ReadableName(const std::string& symbol)
{
    int status = 0;
    char* text = abi::__cxa_demangle(symbol.c_str(), nullptr, nullptr, &status);
    // A symbol that is not a mangled C++ name gives a non-zero status and no text, and keeps its
    // own spelling; freeing the null pointer then does nothing.
    std::string name = status == 0 ? text : symbol;
    std::free(text);
    const std::string unnamed = "(anonymous namespace)::";
    for (size_t at = name.find(unnamed); at != std::string::npos; at = name.find(unnamed))
        name.erase(at, unnamed.size());
    // The unnamed-namespace prefix has to be gone by now: it contains a parenthesis itself, and
    // cutting there would leave an empty name.
    const size_t parameters = name.find('(');
    return parameters == std::string::npos ? name : name.substr(0, parameters);
}

void CallGraph::Read(const std::string& path)
{
    std::ifstream file(path);
    if (!file) throw std::runtime_error("cannot read the call graph " + path);
    std::string line;
    while (std::getline(file, line)) {
        std::string title, label, source, target;
        if (line.rfind("node:", 0) == 0 && QuotedValue(line, "title", title) && QuotedValue(line, "label", label)) {
            // A defined function's label ends in "\nN bytes (static)", "(dynamic,bounded)" or "(dynamic)".
            const size_t bytes = label.rfind("\\n");
            // The label still holds the escape as two characters, a backslash and an n, hence the
            // skip of 2. A label ending in "\n48 bytes (static)" leaves "48 bytes (static)", from
            // which 48 is read.
            const std::string frame = bytes == std::string::npos ? "" : label.substr(bytes + 2);
            const size_t space = frame.find(" bytes (");
            // A node without a size is a function this object only calls; it must not count as
            // defined.
            if (space == std::string::npos) continue;
            Function& function = functions_[KeyOf(title)];
            // The same key can come from several objects, as an inline function does; keeping the
            // largest frame keeps the result an upper bound.
            function.frame = std::max<uint32_t>(function.frame, uint32_t(std::stoul(frame.substr(0, space))));
            // The closing parenthesis matters: "(dynamic,bounded)" does not match and stays
            // acceptable.
            function.unbounded |= frame.find("(dynamic)") != std::string::npos;
            function.defined = true;
        } else if (line.rfind("edge:", 0) == 0 && QuotedValue(line, "sourcename", source) &&
                   QuotedValue(line, "targetname", target)) {
            // An edge may create the entry before its node is seen; it stays undefined until a
            // node supplies the frame.
            Function& function = functions_[KeyOf(source)];
            const FunctionKey callee = KeyOf(target);
            // The possible targets belong to the whole program, so the function gets only a flag
            // here and Successors adds the targets.
            if (callee == IndirectCall) function.callsIndirectly = true;
            else if (std::find(function.calls.begin(), function.calls.end(), callee) == function.calls.end())
                function.calls.push_back(callee);
        }
    }
}

FunctionKey CallGraph::Resolve(const FunctionKey& key) const
{
    const auto defined = [this](const FunctionKey& candidate) {
        const auto found = functions_.find(candidate);
        return found != functions_.end() && found->second.defined;
    };
    if (defined(key)) return key;
    // The key's own symbol is tried before its aliases, and for each name the same source file
    // before any other. Aliases of aliases are not followed.
    std::vector<std::string> names = {key.first};
    const auto alias = aliases_.find(key.first);
    if (alias != aliases_.end()) names.insert(names.end(), alias->second.begin(), alias->second.end());
    for (const std::string& name : names) {
        if (defined({name, key.second})) return {name, key.second};
        for (const auto& [candidate, function] : functions_)
            if (candidate.first == name && function.defined) return candidate;
    }
    // Returned undefined so that Worst can name the function in its error.
    return key;
}

std::vector<FunctionKey> CallGraph::Successors(const FunctionKey& key, bool withIndirect) const
{
    const auto found = functions_.find(key);
    if (found == functions_.end()) return {};
    std::vector<FunctionKey> successors;
    // Two calls may resolve to the same function. The duplicate does no harm, since the depth
    // takes a maximum over callees and not a sum.
    for (const FunctionKey& callee : found->second.calls) successors.push_back(Resolve(callee));
    if (withIndirect && found->second.callsIndirectly)
        for (const FunctionKey& target : indirectTargets_) successors.push_back(Resolve(target));
    return successors;
}

StackPath CallGraph::Worst(const FunctionKey& rootKey) const
{
    const FunctionKey root = Resolve(rootKey);
    // Strongly connected components (Tarjan), of the calls with or without the indirect ones.
    struct Components {
        std::map<FunctionKey, size_t> component;
        std::vector<std::vector<FunctionKey>> members;
    };
    const auto components = [this, &root](bool withIndirect) {
        Components result;
        std::map<FunctionKey, size_t> index, low;
        std::vector<FunctionKey> stack;
        std::set<FunctionKey> onStack;
        std::function<void(const FunctionKey&)> visit = [&](const FunctionKey& key) {
            // The right side is evaluated first, so the size is taken before this key is inserted:
            // the first function visited gets 0, the next 1.
            index[key] = low[key] = index.size();
            stack.push_back(key);
            onStack.insert(key);
            for (const FunctionKey& next : Successors(key, withIndirect)) {
                if (!index.count(next)) {
                    visit(next);
                    low[key] = std::min(low[key], low[next]);
                } else if (onStack.count(next)) {
                    // A visited function no longer on the stack belongs to a finished component
                    // and must not lower this one.
                    low[key] = std::min(low[key], index[next]);
                }
            }
            // Something earlier on the stack is reachable from here, so the component is closed
            // later, by its first visited member.
            if (low[key] != index[key]) return;
            result.members.emplace_back();
            FunctionKey member;
            do {
                member = stack.back();
                stack.pop_back();
                onStack.erase(member);
                result.component[member] = result.members.size() - 1;
                result.members.back().push_back(member);
            } while (member != key);
        };
        visit(root);
        return result;
    };

    // Direct calls alone never come back: a recursion has no bound.
    const Components direct = components(false);
    for (const std::vector<FunctionKey>& members : direct.members) {
        // A component of one function is a recursion only if that function calls itself, which the
        // component's size cannot show.
        const std::vector<FunctionKey> own = Successors(members.front(), false);
        if (members.size() > 1 || std::find(own.begin(), own.end(), members.front()) != own.end()) {
            std::string names;
            for (const FunctionKey& member : members) names += (names.empty() ? "" : ", ") + ReadableName(member.first);
            throw std::runtime_error("a recursion has no stack bound: " + names);
        }
    }

    const Components all = components(true);
    // Checks what the root can reach, pointer calls included, before any frame is summed; the
    // lookups with at() below rely on it.
    for (const auto& [key, component] : all.component) {
        const auto found = functions_.find(key);
        if (found == functions_.end() || !found->second.defined)
            throw std::runtime_error("no stack frame size for " + ReadableName(key.first) +
                                     " (written in assembly, or compiled without -fcallgraph-info=su)");
        if (found->second.unbounded)
            throw std::runtime_error(ReadableName(key.first) + " has a stack frame of unbounded size");
    }

    // Tarjan numbers a component after every component it calls: depths in that order.
    std::vector<uint32_t> frames(all.members.size(), 0), depth(all.members.size(), 0);
    // SIZE_MAX marks a component with nothing deeper below it, the end of the path.
    std::vector<size_t> next(all.members.size(), SIZE_MAX);
    for (size_t c = 0; c < all.members.size(); ++c) {
        uint32_t below = 0;
        for (const FunctionKey& member : all.members[c]) {
            // Members of one component may all be on the stack together, so their frames are
            // added, not compared.
            frames[c] += functions_.at(member).frame;
            for (const FunctionKey& callee : Successors(member, true)) {
                const size_t target = all.component.at(callee);
                // Calls inside the component are already covered by the sum. With a frame of 32
                // and callees of depth 48 and 80, below ends at 80 and the depth is 112.
                if (target == c || depth[target] <= below) continue;
                below = depth[target];
                next[c] = target;
            }
        }
        depth[c] = frames[c] + below;
    }

    StackPath path;
    path.bytes = depth[all.component.at(root)];
    // Each step leads to a lower-numbered component, so the walk ends.
    for (size_t c = all.component.at(root); c != SIZE_MAX; c = next[c]) {
        const std::vector<FunctionKey>& members = all.members[c];
        if (members.size() == 1) {
            path.steps.push_back(ReadableName(members.front().first) + " " + std::to_string(frames[c]));
        } else {
            path.steps.push_back("[" + std::to_string(members.size()) +
                                 " functions that may reach each other through pointers, all counted: " +
                                 std::to_string(frames[c]) + "]");
        }
    }
    return path;
}
