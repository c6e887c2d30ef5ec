#!/usr/bin/env bash
# tools/install-deps.sh [build...]
#
# Installs the Debian packages that the named builds (the presets, and
# bench for tools/run-bench.sh) and their tests need, every build's without
# a name; only those that are missing. Prints nothing when everything is
# there.
set -euo pipefail

[ "$#" -gt 0 ] || set -- host host-asan linux32 linux32-asan fuzz win32 bench

packages=(cmake ninja-build g++ googletest)
for build in "$@"; do
	case $build in
	host | host-asan) ;;
	linux32) packages+=(g++-multilib) ;;
	linux32-asan) packages+=(g++-multilib lib32asan8 lib32ubsan1) ;;
	fuzz) packages+=(g++-multilib clang libclang-rt-14-dev) ;;
	# Metamod-P's own build takes patch and make.
	win32) packages+=(make patch g++-mingw-w64-i686 g++-mingw-w64-i686-posix binutils-mingw-w64-i686 wine wine32:i386) ;;
	bench) packages+=(g++-multilib valgrind libbenchmark-dev) ;;
	*)
		echo "install-deps: unknown build $build" >&2
		exit 1
		;;
	esac
done
# Each once, in the order first named.
mapfile -t packages < <(printf '%s\n' "${packages[@]}" | awk '!seen[$0]++')

installed() {
	[ "$(dpkg-query -W -f='${Status}' "$1" 2>/dev/null)" = "install ok installed" ]
}

# wine32 is an i386 package.
need_i386=0
if [[ " ${packages[*]} " == *":i386 "* ]] && ! dpkg --print-foreign-architectures | grep -qx i386; then
	need_i386=1
fi

missing=()
for p in "${packages[@]}"; do
	installed "$p" || missing+=("$p")
done

if [ "${#missing[@]}" -eq 0 ] && [ "$need_i386" -eq 0 ]; then
	exit 0
fi

as_root=()
if [ "$(id -u)" -ne 0 ]; then
	if command -v sudo >/dev/null 2>&1; then
		as_root=(sudo)
	else
		echo "install-deps: missing packages: ${missing[*]}; run this script as root" >&2
		exit 1
	fi
fi

echo "install-deps: installing ${missing[*]}"
if [ "$need_i386" -eq 1 ]; then
	"${as_root[@]}" dpkg --add-architecture i386
fi
apt_opts=(-o DPkg::Lock::Timeout=600 -o Dpkg::Use-Pty=0)
"${as_root[@]}" apt-get "${apt_opts[@]}" update -qq
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive \
	apt-get "${apt_opts[@]}" install -y -qq "${missing[@]}"

for p in "${packages[@]}"; do
	if ! installed "$p"; then
		echo "install-deps: $p is still not installed" >&2
		exit 1
	fi
done
