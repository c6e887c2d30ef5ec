#!/usr/bin/env bash
# Builds the main job (the bundled match, target vorlin_match, which plays
# simulator/scenario/scenarios/match.vsc through the real vorlin_gs; 32-bit
# build in build/linux32) and runs it; arguments are passed on to it.
#
#   run-main.sh [--windows | --metamod] [vorlin_match options]
#
# --windows plays it through vorlin_gs_win instead: the Windows build
# (build/win32) of the program, the simulator and the stand-in mod, run
# under wine. --metamod plays it through vorlin_mm_win under our Metamod
# host, in the same Windows build.
# Build output goes to stderr so that stdout is the program's alone.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
preset=linux32
form=()
if [ "${1:-}" = "--windows" ]; then
	preset=win32
	shift
elif [ "${1:-}" = "--metamod" ]; then
	preset=win32
	form=(--metamod)
	shift
fi
dir=$root/build/$preset

# What this form's build needs, no more: wine and MinGW for the Windows forms only.
"$root/tools/install-deps.sh" "$preset" >&2
(cd "$root" && cmake --preset "$preset") >&2

job_file=$dir/main-job.txt
if [ ! -f "$job_file" ]; then
	echo "run-main: the build has no target vorlin_match (simulator/scenario/ does not define it); nothing to run" >&2
	exit 1
fi
cmake --build "$dir" --target vorlin_match --parallel "$(nproc)" >&2

program=$(cat "$job_file")
if [ ! -f "$program" ]; then
	echo "run-main: $program was not built" >&2
	exit 1
fi
if [ "$preset" = "linux32" ]; then
	exec "$program" "$@"
fi

"$root/tools/wine-run.sh" --init "$dir" >&2
set +e
"$root/tools/wine-run.sh" "$program" "${form[@]}" "$@"
rc=$?
set -e
"$root/tools/wine-run.sh" --stop "$dir" >&2
exit "$rc"
