#!/usr/bin/env bash
# Runs a Windows program of the win32 build under wine (the build's
# CMAKE_CROSSCOMPILING_EMULATOR, so ctest runs the tests through it).
#
#   wine-run.sh PROGRAM.exe [ARGS...]   run it; exit status is the program's
#   wine-run.sh --init BUILD_DIR         only create the wine prefix
#   wine-run.sh --stop BUILD_DIR         wait for the prefix's wineserver to end
#
# The prefix lives in the build directory (BUILD_DIR/wineprefix; the build
# directory is the nearest parent of PROGRAM holding CMakeCache.txt), or in
# $VRL_WINEPREFIX when set. It is made on first use, headless: no X server is
# needed and no dialog can wait for an answer. A crashing program ends at once
# with a non-zero status (VRL_WINEDBG=1: with a winedbg backtrace).
set -euo pipefail

usage() {
	echo "usage: $0 PROGRAM.exe [ARGS...] | $0 --init BUILD_DIR | $0 --stop BUILD_DIR" >&2
	exit 2
}

[ $# -ge 1 ] || usage

mode=run
if [ "$1" = "--init" ] || [ "$1" = "--stop" ]; then
	[ $# -eq 2 ] || usage
	mode=${1#--}
	build_dir=$(cd "$2" && pwd)
	prefix=${VRL_WINEPREFIX:-$build_dir/wineprefix}
else
	prefix=${VRL_WINEPREFIX:-}
	if [ -z "$prefix" ]; then
		dir=$(cd "$(dirname "$1")" && pwd)
		while [ "$dir" != "/" ] && [ ! -f "$dir/CMakeCache.txt" ]; do
			dir=$(dirname "$dir")
		done
		if [ ! -f "$dir/CMakeCache.txt" ]; then
			echo "wine-run: $1 is not inside a CMake build directory; set VRL_WINEPREFIX" >&2
			exit 2
		fi
		prefix=$dir/wineprefix
	fi
fi

export WINEPREFIX=$prefix
export WINEARCH=win32
export WINEDEBUG=-all
# No Mono/Gecko install prompts, no desktop menu entries, and no crash
# debugger: winedbg's backtrace races with the exit status of the crashed
# program, which then sometimes reads 0. VRL_WINEDBG=1 brings it back for
# a manual run.
overrides="mscoree,mshtml=;winemenubuilder.exe=d"
if [ "${VRL_WINEDBG:-0}" != 1 ]; then
	overrides+=";winedbg.exe=d"
fi
export WINEDLLOVERRIDES=$overrides
unset DISPLAY WAYLAND_DISPLAY

if [ "$mode" = "stop" ]; then
	# wineserver lingers a few seconds after its last program; do not leave
	# it behind when the caller is done.
	[ -d "$prefix" ] || exit 0
	timeout 60 wineserver -w || wineserver -k || true
	exit 0
fi

if [ ! -f "$prefix/.vrl-ready" ]; then
	mkdir -p "$(dirname "$prefix")"
	# Parallel tests race to create the prefix: one makes it, the others wait.
	exec 9>"$prefix.lock"
	flock 9
	if [ ! -f "$prefix/.vrl-ready" ]; then
		rm -rf "$prefix"
		log=$prefix.log
		# 9>&-: the wineserver that wineboot starts must not hold the lock.
		if ! timeout 300 wineboot -i </dev/null >"$log" 2>&1 9>&-; then
			echo "wine-run: creating the wine prefix $prefix failed; wineboot said:" >&2
			cat "$log" >&2
			wineserver -k 9>&- || true
			exit 1
		fi
		timeout 120 wineserver -w 9>&- || true
		touch "$prefix/.vrl-ready"
	fi
	exec 9>&-
fi

if [ "$mode" = "init" ]; then
	exit 0
fi
exec wine "$@"
