#!/usr/bin/env bash
# Builds the main job (the scripted session program, target vorlin_session,
# host build in build/host) and runs it; arguments are passed on to it.
# Build output goes to stderr so that stdout is the program's alone.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
dir=$root/build/host

"$root/tools/install-deps.sh" >&2
(cd "$root" && cmake --preset host) >&2

job_file=$dir/main-job.txt
if [ ! -f "$job_file" ]; then
	echo "run-main: the build has no target vorlin_session yet (session/ does not define it); nothing to run" >&2
	exit 1
fi
cmake --build "$dir" --target vorlin_session --parallel "$(nproc)" >&2

program=$(cat "$job_file")
if [ ! -x "$program" ]; then
	echo "run-main: $program was not built" >&2
	exit 1
fi
exec "$program" "$@"
