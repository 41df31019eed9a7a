// The call graph gcc writes with -fcallgraph-info=su, one file an object: each function's own stack
// frame and the functions it calls. The worst path from a root bounds the stack that root needs.
#pragma once

#include <stdint.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

// A function: its symbol, and for one of a single object (static, unnamed namespace) the name of
// its source file; "" for a global one.
using FunctionKey = std::pair<std::string, std::string>;

struct StackPath {
    uint32_t bytes = 0;
    std::vector<std::string> steps;  // "Name 48", from the root down
};

class CallGraph {
public:
    // Adds the functions and calls of one .ci file; throws std::runtime_error when it cannot.
    void Read(const std::string& path);
    // The linked program calls `alias` what it also calls `name` (a constructor's complete-object and
    // base-object symbols): a call of one is a call of the other.
    void AddAlias(const std::string& alias, const std::string& name) { aliases_[alias].push_back(name); }
    // Whether a .ci file gave the function's frame: one written in C++.
    bool Defines(const FunctionKey& key) const { return functions_.count(Resolve(key)) != 0; }
    // Where an indirect call may go: every function whose address the program takes.
    void SetIndirectTargets(const std::vector<FunctionKey>& targets) { indirectTargets_ = targets; }

    // The deepest the stack goes from `root`. Indirect calls count as calls of any indirect target;
    // functions that may call each other only through pointers count as if all were on the stack at
    // once. Throws std::runtime_error on a recursion of direct calls, a frame of unbounded size or a
    // function with no frame size known.
    StackPath Worst(const FunctionKey& root) const;

private:
    struct Function {
        bool defined = false;
        bool unbounded = false;
        uint32_t frame = 0;
        std::vector<FunctionKey> calls;
        bool callsIndirectly = false;
    };

    // The defined function a key names: itself, or by its symbol alone where the file differs (an
    // inline function kept from one object), or through an alias; else the key as it is.
    FunctionKey Resolve(const FunctionKey& key) const;
    std::vector<FunctionKey> Successors(const FunctionKey& key, bool withIndirect) const;

    std::map<FunctionKey, Function> functions_;
    std::map<std::string, std::vector<std::string>> aliases_;
    std::vector<FunctionKey> indirectTargets_;
};

// "Name" of a mangled symbol, without its parameters or "(anonymous namespace)::".
std::string ReadableName(const std::string& symbol);
