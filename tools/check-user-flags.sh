#!/usr/bin/env bash
# tools/check-user-flags.sh <preset>...
#
# Configures each preset afresh into build/<preset>-userflags with a user's
# own compiler and linker flags, builds its GoldSrc shim (the scripted
# session in the host builds) and fails unless every compile has both the
# toolchain's ABI flags and the user's flags, every link the user's link
# flag (and -m32 in the 32-bit Linux builds), and the shim is still a 32-bit
# library that carries its C++ runtime.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"

# -Wall as a user would add it; the macro, which nothing reads, marks
# the user's flags in the compile commands.
user_flags="-Wall -DVRL_USER_FLAG"
user_mark=-DVRL_USER_FLAG
user_link_flag=-Wl,-O1

fail() {
	echo "check-user-flags: $*" >&2
	exit 1
}

# check_each <what> <command lines> <flag>...: each line has each flag.
check_each() {
	local what=$1 lines=$2 flag missing
	shift 2
	for flag in "$@"; do
		missing=$(grep -cv -e " $flag " <<<"$lines" || true)
		[ "$missing" -eq 0 ] || fail "$preset: $missing $what of $target without $flag"
	done
}

for preset in "$@"; do
	dir=build/$preset-userflags
	log=$dir/check-user-flags.log
	mkdir -p "$dir"
	case $preset in
	host | host-asan)
		abi=() link_abi=() target=vorlin_session file=bin/vorlin_session ;;
	linux32 | linux32-asan | fuzz)
		abi=(-m32 -msse2 -mfpmath=sse -mstackrealign) link_abi=(-m32) target=vorlin_gs file=bin/vorlin_gs.so ;;
	win32)
		abi=(-msse2 -mfpmath=sse -mstackrealign) link_abi=() target=vorlin_gs_win file=bin/vorlin_gs_win.dll ;;
	*)
		fail "unknown preset $preset" ;;
	esac

	echo "==== $preset: configure with CMAKE_<LANG>_FLAGS=\"$user_flags\", build $target"
	cmake --preset "$preset" -B "$dir" --fresh -DVRL_BUILD_TESTS=OFF \
		"-DCMAKE_C_FLAGS=$user_flags" "-DCMAKE_CXX_FLAGS=$user_flags" \
		"-DCMAKE_EXE_LINKER_FLAGS=$user_link_flag" "-DCMAKE_SHARED_LINKER_FLAGS=$user_link_flag" \
		"-DCMAKE_MODULE_LINKER_FLAGS=$user_link_flag" >"$log" 2>&1 ||
		fail "$preset: configure failed (log: $log)"
	cmake --build "$dir" --target "$target" --parallel 8 >>"$log" 2>&1 ||
		fail "$preset: building $target failed (log: $log)"

	# Every compile and every link (the commands that write with -o and do
	# not compile) of the target and what it links.
	commands=$(ninja -C "$dir" -t commands "$target")
	compiles=$(grep -E ' -c ' <<<"$commands" || true)
	links=$(grep -E ' -o ' <<<"$commands" | grep -Ev ' -c ' || true)
	[ -n "$compiles" ] || fail "$preset: no compile command for $target"
	[ -n "$links" ] || fail "$preset: no link command for $target"
	check_each compiles "$compiles" "${abi[@]}" "$user_mark"
	check_each links "$links" "${link_abi[@]}" "$user_link_flag"

	case $preset in
	linux32 | linux32-asan | fuzz)
		readelf -h "$dir/$file" | grep -Eq 'Class:[[:space:]]+ELF32' || fail "$preset: $file is not 32-bit"
		readelf -h "$dir/$file" | grep -Eq 'Machine:[[:space:]]+Intel 80386' || fail "$preset: $file is not x86"
		if readelf -d "$dir/$file" | grep -E 'NEEDED.*(libstdc\+\+|libgcc_s)'; then
			fail "$preset: $file needs the C++ runtime of its host"
		fi
		;;
	win32)
		i686-w64-mingw32-objdump -f "$dir/$file" | grep -q 'file format pei-i386' || fail "$preset: $file is not 32-bit"
		if i686-w64-mingw32-objdump -p "$dir/$file" | grep -Ei 'DLL Name: *(libstdc\+\+|libgcc|libwinpthread)'; then
			fail "$preset: $file needs a MinGW runtime DLL"
		fi
		;;
	esac
	echo "$preset: user flags add to the toolchain's; $file as it must be"
done
