#!/usr/bin/env bash
# The checks of a linked DOS program fail the build on what they are there for: a stack whose deepest
# path comes within its margin, a recursion, resident code that calls load-only code, and (at link) a
# program that leaves less of its segment free than its budget; and pass a program that keeps them.
# Usage: tests/scripts/dos_program_check_test.sh CXX LD OBJCOPY LINKER-SCRIPT CHECK-PROGRAM CXX-FLAGS...
set -u
cxx=$1 ld=$2 objcopy=$3 script=$4 check=$5
shift 5
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0

# The entry and StartRuntime as crt0 has them; `body` defines Body, which StartRuntime calls (not
# inlined: the runtime's start may call load-only code).
program() {
    local name=$1 body=$2
    shift 2
    cat >"$work/$name.cpp" <<CODE
extern "C" {
__attribute__((noinline)) void Body();
__attribute__((naked, section(".text.entry"))) void _start() { asm("calll StartRuntime"); }
void StartRuntime() { Body(); }
}
$body
CODE
    "$cxx" "$@" -fcallgraph-info=su -c "$work/$name.cpp" -o "$work/$name.o" || exit 1
}

# Links NAME (and more objects) with STACK and SEGMENT_FREE, then checks it; prints what both said.
link_and_check() {
    local name=$1 stack=$2 free=$3
    shift 3
    local objects=("$work/$name.o" "$@")
    "$ld" -m elf_i386 -T "$script" --orphan-handling=error --no-warn-rwx-segments --gc-sections -q \
        "--defsym=STACK_SIZE=$stack" "--defsym=SEGMENT_FREE=$free" -o "$work/$name.elf" "${objects[@]}" 2>&1 || return 1
    for object in "${objects[@]}"; do echo "${object%.o}.ci"; done >"$work/$name.graphs"
    "$check" "$work/$name.elf" "$work/$name.graphs" --stack stack StartRuntime STACK_SIZE 256 2>&1
}

expect() {
    local what=$1 verdict=$2 pattern=$3 output=$4
    if [ "$verdict" != "$5" ] || ! grep -q -- "$pattern" <<<"$output"; then
        echo "FAIL: $what: expected to $5 saying \"$pattern\", it did $verdict:"
        echo "$output"
        failed=1
    fi
}

run() {
    local output verdict=pass
    output=$(link_and_check "$@") || verdict=fail
    echo "$verdict"
    echo "$output"
}

# The array's address escapes into an empty asm, so the frame keeps it.
program fits 'extern "C" void Body() { char bytes[100]; asm volatile("" : : "r"(bytes) : "memory"); }' "$@"
result=$(run fits 1024 1024); expect "a shallow stack" "${result%%$'\n'*}" "its deepest path" "$result" pass

program deep 'extern "C" void Body() { char bytes[900]; asm volatile("" : : "r"(bytes) : "memory"); }' "$@"
result=$(run deep 1024 1024); expect "a stack within its margin" "${result%%$'\n'*}" "leaving less than the 256" "$result" fail

program recursion 'int Count(int n) { return n < 2 ? n : Count(n - 1) + Count(n - 2); }
volatile int counted;
extern "C" void Body() { counted = Count(counted); }' "$@"
result=$(run recursion 1024 1024); expect "a recursion" "${result%%$'\n'*}" "a recursion has no stack bound: Count" "$result" fail

program budget 'char Big[10240];
extern "C" void Body() { Big[0] = 1; }' "$@"
result=$(run budget 1024 56000); expect "10 KB over the budget" "${result%%$'\n'*}" "less of its 64 KB segment free than its budget" "$result" fail

program resident 'void ReadProfile();
extern "C" void Body() { ReadProfile(); }' "$@"
cat >"$work/load.cpp" <<'CODE'
volatile int profile;
void ReadProfile() { profile = 1; }
CODE
"$cxx" "$@" -fcallgraph-info=su -c "$work/load.cpp" -o "$work/load.o" && "$objcopy" --prefix-alloc-sections=.load "$work/load.o"
result=$(run resident 1024 1024 "$work/load.o")
expect "resident code calling load-only code" "${result%%$'\n'*}" "Body refers to ReadProfile, which is load-only" "$result" fail

[ $failed -eq 0 ] && echo "dos_program_check: fails a deep stack, a recursion, a call into load-only code; the link a budget"
exit $failed
