#!/usr/bin/env bash
# Every parameterised case of the test programs has a readable name that stays the same from run to
# run: no "N-byte object <...>" dump of a case's bytes (pointers included) and no bare index.
# Usage: tests/scripts/test_names_test.sh TEST-PROGRAM...
set -u
failed=0
for program in "$@"; do
    first=$("$program" --gtest_list_tests) || { echo "FAIL: $program --gtest_list_tests"; failed=1; continue; }
    second=$("$program" --gtest_list_tests)
    if [ "$first" != "$second" ]; then
        echo "FAIL: $program lists its tests differently from one run to the next:"
        diff <(echo "$first") <(echo "$second") | head -n 10
        failed=1
    fi
    unreadable=$(echo "$first" | grep -E -- '-byte object <|^  [^ ]*/[0-9]+(  #|$)')
    if [ -n "$unreadable" ]; then
        echo "FAIL: $program has cases without a readable name (a PrintTo that prints the name, and"
        echo "      testing::PrintToStringParamName() in INSTANTIATE_TEST_SUITE_P):"
        echo "$unreadable" | head -n 10
        failed=1
    fi
done
[ $failed -eq 0 ] && echo "test names: every case of $# programs named, the same in every run"
exit $failed
