#!/usr/bin/env bash
# Builds the fuzz preset (clang -m32, ASan, UBSan, libFuzzer) and runs every
# fuzz target, or those named, for longer than CI does:
#
#   tools/run-fuzz.sh [-s SECONDS] [TARGET...]    (default 600 s each, all at once)
#
# Each target starts from its stored corpus (fuzz/corpus/NAME, only read)
# and keeps what it finds in build/fuzz/fuzz/work/NAME/corpus; an input that
# breaks an invariant is left there as crash-..., and the script fails.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"

seconds=600
if [ "${1:-}" = "-s" ]; then
	seconds=$2
	shift 2
fi
targets=("$@")
if [ "${#targets[@]}" -eq 0 ]; then
	targets=(fuzz_cvar_answers fuzz_client_commands fuzz_console_commands fuzz_screen_fade fuzz_scenario_parser)
fi

"$root/tools/install-deps.sh" fuzz
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --parallel 8

work=build/fuzz/fuzz/work
pids=()
for t in "${targets[@]}"; do
	mkdir -p "$work/$t"
	echo "==== $t: $seconds s, log in $work/$t.log"
	sh fuzz/run-target.sh "build/fuzz/bin/$t" "$seconds" "$work/$t" "fuzz/corpus/$t" >"$work/$t.log" 2>&1 &
	pids+=($!)
done

failed=0
for i in "${!targets[@]}"; do
	t=${targets[$i]}
	if wait "${pids[$i]}"; then
		echo "$t: ok, $(grep -E '^stat::number_of_executed_units' "$work/$t.log" | sed 's/.*: //') inputs"
	else
		echo "$t: FAILED"
		grep -E 'invariant broken|ERROR|runtime error' "$work/$t.log" | head -n 3 || true
		ls "$work/$t"/crash-* 2>/dev/null | head -n 3 || true
		failed=$((failed + 1))
	fi
done
[ "$failed" -eq 0 ]
