#!/usr/bin/env bash
# Builds the main job (the bundled match, target vorlin_match, which plays
# simulator/scenario/scenarios/match.vsc through the real vorlin_gs; 32-bit
# build in build/linux32) and runs it; arguments are passed on to it.
# Build output goes to stderr so that stdout is the program's alone.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
dir=$root/build/linux32

"$root/tools/install-deps.sh" >&2
(cd "$root" && cmake --preset linux32) >&2

job_file=$dir/main-job.txt
if [ ! -f "$job_file" ]; then
	echo "run-main: the build has no target vorlin_match (simulator/scenario/ does not define it); nothing to run" >&2
	exit 1
fi
cmake --build "$dir" --target vorlin_match --parallel "$(nproc)" >&2

program=$(cat "$job_file")
if [ ! -x "$program" ]; then
	echo "run-main: $program was not built" >&2
	exit 1
fi
exec "$program" "$@"
