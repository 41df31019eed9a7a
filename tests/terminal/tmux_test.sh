#!/usr/bin/env bash
# Quorin's full screen in a real terminal, used as a person uses it: tmux runs the host build in a
# detached 100x30 session with a shell, send-keys types, capture-pane reads what a person would see.
#   tests/terminal/tmux_test.sh QUORIN QUORIN_MAKE_IMAGE
# Each case runs on the built-in notebook (board 0400h), whose flash FLASH.BIN holds BIOS 0F.10,
# beside the image 68ABC.BIN (0F.20); with flash_size set, both are of that size. Every wait polls
# the screen and gives up after a few seconds.
set -euo pipefail
quorin=$(realpath "$1")
make_image=$(realpath "$2")
if ! command -v tmux >/dev/null; then
    echo "FAIL: tmux is missing (Debian package tmux)"
    exit 1
fi

# The cases' Quorin writes no run record, whatever the caller's shell names.
unset QUORINLOG
work=$(mktemp -d)
socket="$work/tmux.socket"
export LC_ALL=C.UTF-8
tmux_() { tmux -u -S "$socket" -f /dev/null "$@"; }
trap 'tmux_ kill-server 2>/dev/null || true; rm -rf "$work"' EXIT

failures=0
case_name=""
case_failed=0
screen() { tmux_ capture-pane -p -t quorin; }
flag() { tmux_ display -p -t quorin "#{$1}"; }
# The first failure of a case is told with the screen; the rest of the case is passed over.
fail() {
    [ "$case_failed" -eq 0 ] || return 0
    case_failed=1
    echo "FAIL [$case_name]: $*"
    echo "--- the screen then:"
    screen || true
    echo "---"
    failures=$((failures + 1))
}

# wait_for TEXT [SECONDS]: true once the screen shows TEXT.
wait_for() {
    local text=$1 deadline=$((SECONDS + ${2:-10}))
    [ "$case_failed" -eq 0 ] || return 0
    while ! screen | grep -qF -- "$text"; do
        [ "$SECONDS" -lt "$deadline" ] || return 1
        sleep 0.1
    done
}

# wait_gone TEXT: true once the screen no longer shows TEXT, within ten seconds.
wait_gone() {
    local deadline=$((SECONDS + 10))
    [ "$case_failed" -eq 0 ] || return 0
    while screen | grep -qF -- "$1"; do
        [ "$SECONDS" -lt "$deadline" ] || return 1
        sleep 0.1
    done
}

expect_shown() {
    local text
    for text in "$@"; do wait_for "$text" || fail "\"$text\" never shown"; done
}

expect_flag() {
    local value
    value=$(flag "$1")
    [ "$value" = "$2" ] || fail "$1 is $value, not $2 ($3)"
}

# open_case NAME COMMAND: a fresh folder (the flash, the image, the flash as it was, the profile), a
# fresh shell in tmux, and COMMAND typed there in that folder.
open_case() {
    case_name=$1
    case_failed=0
    tmux_ kill-server 2>/dev/null || true
    folder="$work/$case_name"
    mkdir -p "$folder"
    "$make_image" "--size=${flash_size:-0x100000}" --version=0F.10 --seed=1 "$folder/FLASH.BIN" >/dev/null
    "$make_image" "--size=${flash_size:-0x100000}" --version=0F.20 --seed=2 "$folder/68ABC.BIN" >/dev/null
    cp "$folder/FLASH.BIN" "$folder/before.bin"
    printf 'flash_file = FLASH.BIN\nflash_size = %s\n%s\n' "${flash_size:-0x100000}" "${profile_lines:-}" >"$folder/notebook.profile"
    tmux_ new-session -d -s quorin -x 100 -y 30 "env PS1='ready> ' bash --norc --noprofile -i"
    wait_for "ready>" || fail "no shell prompt"
    tmux_ send-keys -t quorin -l "cd '$folder' && $2"
    tmux_ send-keys -t quorin Enter
}

# start NAME ARGUMENTS...: Quorin with these arguments; afterwards the shell says its exit code and
# keeps the terminal's modes.
start() {
    local name=$1
    shift
    open_case "$name" "stty -g >stty.before; COLORTERM=truecolor '$quorin' --machine=notebook.profile $*; echo \"exit code \$?\"; stty -g >stty.after; echo \"shell back: \$((6 * 7))\""
}

# start_quietly NAME: Quorin (its flash writes paced as below) in a shell that ignores the terminal's
# hang-up: its standard error goes to stderr.txt, its exit code to code.txt.
start_quietly() {
    open_case "$1" "bash -c \"trap '' HUP; '$quorin' --machine=notebook.profile --pace=2 2>stderr.txt; echo \\\$? >code.txt\""
}

# After the run: its exit code, the shell again, the terminal as it was.
expect_ended() {
    expect_shown "exit code $1" "shell back: 42"
    expect_flag alternate_on 0 "the alternate screen is left"
    expect_flag cursor_flag 1 "the cursor is shown again"
    expect_flag wrap_flag 1 "lines wrap again"
    cmp -s "$folder/stty.before" "$folder/stty.after" || fail "the terminal's modes (stty -g) differ after the run"
    if screen | grep -qF "System BIOS"; then fail "Quorin's screen is still there"; fi
}

key() {
    tmux_ send-keys -t quorin "$@"
}

# wait_for_progress: true once the progress box shows a percentage above 0, looked for as fast as
# tmux answers (an update takes a fraction of a second).
wait_for_progress() {
    local deadline=$((SECONDS + 10))
    [ "$case_failed" -eq 0 ] || return 0
    while ! screen | grep -qE '[[:space:]][1-9][0-9]?%[[:space:]]'; do
        [ "$SECONDS" -lt "$deadline" ] || return 1
    done
}

# From the menu through the confirmation, until the update writes the flash.
update_under_way() {
    expect_shown "System BIOS"
    key Enter
    expect_shown "Replace the current BIOS ?"
    key F10
    wait_for_progress || fail "no percentage shown"
}

expect_flash() {
    cmp -s "$folder/FLASH.BIN" "$folder/$1" || fail "FLASH.BIN is not as $1"
}

# The menu, its keys, help, the whole update through its boxes, then Esc back to the shell.
start update
expect_shown "eQuorin BIOS Update Utility" "System BIOS" "Update" "Exit" "F1=Help" "Update system BIOS"
expect_flag alternate_on 1 "Quorin draws in the alternate screen"
expect_flag cursor_flag 0 "the menu hides the cursor"
title=$(tmux_ capture-pane -p -e -t quorin | head -n 1)
case $title in
*"38;2;255;255;255"*"48;2;0;0;170"*"eQuorin"*) ;;
*) fail "the title line is not white on the VGA's blue: $(printf %q "$title")" ;;
esac
key Down
expect_shown "Exit BIOS"
key Up
expect_shown "Update system BIOS"
key F1
expect_shown "Use the arrow keys to highlight a"
key x
wait_gone "Use the arrow keys" || fail "any key does not close the help"
key Enter
expect_shown "Replace the current BIOS ?" "Current BIOS version:  F.10" "New BIOS version:  F.20" "68ABC.BIN"
key F10
expect_shown "Intel Anti-Theft"
key F10
expect_shown "Update complete" "The new BIOS will be used the"
key Enter
expect_shown "Upon restarting, the screen may be blank"
key Enter
expect_shown "Update system BIOS"
key Escape
expect_ended 0
expect_flash 68ABC.BIN

# Ctrl+C in the menu ends the run; the terminal comes back as it was.
start ctrl-c
expect_shown "System BIOS" "F1=Help"
key C-c
expect_shown "quorin: stopped by Ctrl+C"
expect_ended 130
expect_flash before.bin

# The profile's keys come first (Enter: Update), then the terminal's.
profile_lines="keys = Enter" start script-then-terminal
expect_shown "Replace the current BIOS ?"
key Escape
expect_shown "Update system BIOS"
key Escape
expect_ended 0
expect_flash before.bin

# A confirmation left with Esc, then Exit under /C: the firmware cycles the notebook's power.
start power-cycle /c
expect_shown "System BIOS"
key Enter
expect_shown "Replace the current BIOS ?"
key Escape
expect_shown "Update system BIOS"
key Escape
expect_shown "Are you sure you want to power off the machine?"
key F10
expect_shown "quorin: the firmware cycled the notebook's power"
expect_ended 96
expect_flash before.bin

# The password box shows the cursor where the program put it; the password typed goes on.
profile_lines="setup_password = secret" start password-box
expect_shown "System BIOS"
key Enter
expect_shown "Enter Setup Password"
expect_flag cursor_flag 1 "the password field shows the cursor"
expect_flag cursor_y 13 "the field's row"
expect_flag cursor_x 32 "the field's first column"
key -l secret
expect_shown "******"
expect_flag cursor_x 38 "after six characters"
key F10
expect_shown "Replace the current BIOS ?"
key Escape
expect_shown "Update system BIOS"
key Escape
expect_ended 0
expect_flash before.bin

# The console's password prompt of /U takes the terminal's keys; no full screen is drawn.
profile_lines="setup_password = secret" start console-password /u
expect_shown "Enter setup password:"
expect_flag alternate_on 0 "console text stays on the terminal's own screen"
key -l secrex
key BSpace
key -l t
key Enter
expect_shown "Enter setup password: ******" "BIOS image was updated from 68ABC.BIN (F.20)"
expect_ended 0
expect_flash 68ABC.BIN

# expect_last_said TEXT: the last line Quorin wrote to standard error, just above "exit code", holds TEXT.
expect_last_said() {
    local last
    last=$(screen | grep -B1 "^exit code" | head -n 1)
    case $last in
    *"$1"*) ;;
    *) fail "the last line said is \"$last\", not \"$1\"" ;;
    esac
}

# expect_flash_neither: FLASH.BIN is neither the BIOS before nor the image.
expect_flash_neither() {
    if cmp -s "$folder/FLASH.BIN" "$folder/before.bin" || cmp -s "$folder/FLASH.BIN" "$folder/68ABC.BIN"; then
        fail "FLASH.BIN is whole"
    fi
}

# Ctrl+C twice while an update writes the flash: the update goes on to its end (here the recovery
# after three failed attempts), the status line says so, the program's result box shows, then the
# run stops and says what the flash file holds: the old BIOS, whole. --pace=2 gives each bank written
# two milliseconds, so that the keys land while the flash is written on a loaded machine too.
profile_lines="fail_write = 200 0x86
cpu_vendor = AuthenticAMD" start ctrl-c-during-update --pace=2
update_under_way
key C-c
key C-c
expect_shown "Stopping once the flash is written"
expect_shown "Original BIOS restored"
expect_shown "quorin: stopped by Ctrl+C once the update had ended"
expect_ended 130
expect_last_said "quorin: FLASH.BIN holds the BIOS it held before the run"
expect_flash before.bin

# The same on an update that succeeds: the flash file holds the new BIOS whole.
# Bank 200 fails in the first two attempts: three passes, time enough for the keys to land in one.
profile_lines="fail_write = 200 0x86 2
cpu_vendor = AuthenticAMD" start ctrl-c-during-good-update --pace=2
update_under_way
key C-c
expect_shown "Update complete"
expect_shown "quorin: stopped by Ctrl+C once the update had ended"
expect_ended 130
expect_last_said "quorin: FLASH.BIN holds the new BIOS, 68ABC.BIN"
expect_flash 68ABC.BIN

# A recovery that cannot finish (bank 5 programs once, never again): the stop waits for it, the box
# says the original could not be restored, and the run ends with 94 and the truth about the file.
recovery_fails="fail_write = 5 0x86 0 1
fail_write = 200 0x86
cpu_vendor = AuthenticAMD"
profile_lines=$recovery_fails start ctrl-c-recovery-cannot-finish --pace=2
update_under_way
key C-c
expect_shown "Stopping once the flash is written"
expect_shown "The original BIOS could not be restored"
expect_ended 94
expect_last_said "quorin: FLASH.BIN holds neither the new BIOS nor the one before: do not power off the notebook"
expect_flash_neither

# The terminal closed during it: nobody sees the screen, so the verdict goes to standard error (a file
# here) and the exit code is 94, not that of a clean stop.
profile_lines=$recovery_fails start_quietly sighup-recovery-cannot-finish
update_under_way
tmux_ kill-server
deadline=$((SECONDS + 20))
while [ ! -s "$folder/code.txt" ] && [ "$SECONDS" -lt "$deadline" ]; do sleep 0.1; done
[ "$(cat "$folder/code.txt" 2>/dev/null)" = 94 ] || fail "exit code $(cat "$folder/code.txt" 2>/dev/null), not 94"
case $(tail -n 1 "$folder/stderr.txt") in
"quorin: FLASH.BIN holds neither the new BIOS nor the one before: do not power off the notebook") ;;
*) fail "standard error ends with \"$(tail -n 1 "$folder/stderr.txt")\"" ;;
esac
grep -qF "quorin: stopped by SIGHUP once the update had ended" "$folder/stderr.txt" || fail "no SIGHUP said"
expect_flash_neither

# Keys typed while the update works are typed ahead: the box after it drops them, as on the machine.
profile_lines="fail_write = 200 0x86 2
cpu_vendor = AuthenticAMD" start typed-ahead --pace=2
update_under_way
key x Enter
expect_shown "Update complete"
sleep 1
expect_shown "Update complete"
key Enter
expect_shown "Upon restarting, the screen may be blank"
key Enter
expect_shown "Update system BIOS"
key Escape
expect_ended 0
expect_flash 68ABC.BIN

# Alt with a key, and an ESC O with nothing after it, are not Esc: the menu stays.
start alt-keys
expect_shown "System BIOS"
key M-x
key -l $'\eO'
sleep 0.5
expect_shown "Update system BIOS"
key Escape
expect_ended 0
expect_flash before.bin

if [ "$failures" -ne 0 ]; then
    echo "$failures failures"
    exit 1
fi
echo "every case passed"
