#!/bin/sh
# The built tolmi-odds as a shell runs it: exit statuses, one-line errors, output that cannot be
# written, and a reader that stops early.
odds="$1"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Each bad command line: exit 2, one line on stderr naming the fault, nothing on stdout.
while IFS='|' read -r expected args; do
    # shellcheck disable=SC2086
    "$odds" $args >"$work/out" 2>"$work/err"
    status=$?
    [ "$status" -eq 2 ] || fail "'$args' exited $status, not 2"
    [ "$(wc -l <"$work/err")" -eq 1 ] || fail "'$args' wrote $(wc -l <"$work/err") lines to stderr"
    grep -qF -- "$expected" "$work/err" || fail "'$args' said: $(cat "$work/err")"
    [ ! -s "$work/out" ] || fail "'$args' wrote to stdout"
done <<'CASES'
'24:00:00' is out of range|--replay 24:00:00
'12:60:00' is out of range|--replay 12:60:00
'-1' is out of range|--replay -1
'86400000' is out of range|--replay 86400000
'12:3O:00' is not a time of day|--replay 12:3O:00
--throws: '0'|--replay 1 --throws 0
--throws: '-2'|--replay 1 --throws -2
--stake: 'abc' is not a valid integer value|--stake abc
--find-start: 'x' is not a roll|--find-start 333,x
--find-start|--find-start=
--find-start: with the stake text 'abc'|--find-start 1 --stake abc
--around requires --within|--find-start 1 --around 12:00:00
CASES

# A search that no moment fits: exit 1, one line saying so, nothing on stdout; one that several
# fit lists them and says so; a single fit is followed by its replay.
"$odds" --find-start 333,225,124,344 --stake '$32' --around 12:34:56 --within 1 >"$work/out" 2>"$work/err"
status=$?
[ "$status" -eq 1 ] || fail "a search that nothing fits exited $status, not 1"
[ ! -s "$work/out" ] || fail "a search that nothing fits wrote: $(cat "$work/out")"
grep -qx "tolmi-odds: no start moment searched shows the rolls 333,225,124,344 with the stake text '\$32'" "$work/err" ||
    fail "a search that nothing fits said: $(cat "$work/err")"
"$odds" --find-start 333,225 --stake '$32' --around 12:34:56 --within 1 --json >"$work/out" 2>"$work/err" ||
    fail "a search that several fit exited $?"
[ "$(grep -c '^{"event":"start","time":"[0-9:.]*","seed":[0-9]*}$' "$work/out")" -eq "$(wc -l <"$work/out")" ] &&
    grep -qx '{"event":"start","time":"12:34:56.316","seed":45296316}' "$work/out" ||
    fail "a search that several fit printed: $(cat "$work/out")"
"$odds" --find-start 333,225,124,343 --stake '$32' --around 12:34:56 --within 1 --throws 4 >"$work/out" ||
    fail "a search that one fits exited $?"
[ "$(head -1 "$work/out")" = "12:34:56.316  45296316" ] && [ "$(tail -1 "$work/out")" = "Stopped after 4 throw(s); the game goes on." ] ||
    fail "a search that one fits printed: $(cat "$work/out")"

# A stake with control characters (a terminal's title sequence) is shown escaped in text, on
# standard output and standard error alike.
title=$(printf '\033]0;x\007')
"$odds" --replay 0 --stake "$title" --throws 1 >"$work/out" 2>"$work/err"
grep -qF "stake text '\x1b]0;x\x07'" "$work/out" || fail "a replay showed the stake as: $(head -1 "$work/out")"
"$odds" --stake "$title" >"$work/out" 2>"$work/err"
grep -qF "'\x1b]0;x\x07' is not a valid integer value" "$work/err" || fail "an error showed the stake as: $(cat "$work/err")"
if LC_ALL=C grep -q "$(printf '\033')" "$work/out" "$work/err"; then fail "an escape character reached the terminal"; fi


# Output that cannot be written is an error, whatever the mode.
for args in "" "--replay 12:00:00" "--help" "--version"; do
    # shellcheck disable=SC2086
    "$odds" $args >/dev/full 2>"$work/err"
    status=$?
    [ "$status" -eq 2 ] || fail "'$args' > /dev/full exited $status, not 2"
    grep -q "cannot write" "$work/err" || fail "'$args' > /dev/full said: $(cat "$work/err")"
    # shellcheck disable=SC2086
    "$odds" $args >&- 2>"$work/err"
    status=$?
    [ "$status" -eq 2 ] || fail "'$args' >&- exited $status, not 2"
done

# A reader that stops early ends the program quietly.
"$odds" --replay 0 --stake 2 2>"$work/err" | head -1 >"$work/out"
[ ! -s "$work/err" ] || fail "a broken pipe printed: $(cat "$work/err")"
[ "$(cat "$work/out")" = "Game started at 00:00:00.000 UTC (seed 0), stake text '2'" ] ||
    fail "the first line of a replay: $(cat "$work/out")"

# Options as people write them.
"$odds" --replay=23:59:59.999 --stake=250 --throws=1 --json >"$work/out" 2>"$work/err" || fail "--opt=value: $(cat "$work/err")"
grep -q '"stake_text":"250","stake":250,"coins":50,"spread":50' "$work/out" || fail "--stake=250: $(head -1 "$work/out")"

[ "$failures" -eq 0 ] && echo "all command-line checks passed"
[ "$failures" -eq 0 ]
