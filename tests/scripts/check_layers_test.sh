#!/usr/bin/env bash
# scripts/check-layers fails on an include that points up a layer and names it, and passes one that points down.
# Usage: tests/scripts/check_layers_test.sh SCRIPTS/CHECK-LAYERS
set -u
check=$1
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
mkdir -p "$tree"/{platform,base,engine,tui,modes,program,sim}
echo '#include "base/console.h"' >"$tree/engine/down.cpp"
echo '#include "platform/registers.h"' >"$tree/sim/model.cpp"
bash "$check" "$tree" || { echo "FAIL: refused a tree whose includes point down"; exit 1; }

echo '#include "tui/screen.h"' >"$tree/engine/up.h"
if output=$(bash "$check" "$tree"); then
    echo "FAIL: passed engine/up.h, which includes tui/screen.h"
    exit 1
fi
expected='engine/up.h:1: includes tui/screen.h, which is not below it'
[ "$output" = "$expected" ] || { echo "FAIL: said \"$output\", not \"$expected\""; exit 1; }
echo "check-layers: refuses an include that points up"
