#!/usr/bin/env bash
# Builds the benchmarks (host and linux32, optimised, tests off) and prints
# every figure of the README's Benchmarks section:
#   a. CheckTransmit per kind of pair: time (Google Benchmark, host) and
#      instructions (callgrind, host), each without the world traces
#   b. client-update rounds at 8, 16 and 32 players through the real shim in
#      the simulator (32-bit): plugin time outside the traces, traces made
#   c. the same with the pair memory compiled out, side by side
#   d. instructions of one update round under callgrind (32-bit)
#   e. allocations after Init over a long busy 32-slot match
#   f. the decision-and-trace digests of the rounds and of the bundled match
# Nothing here is part of the test run.
#
#   tools/run-bench.sh            everything
#   BENCH_QUICK=1 tools/run-bench.sh   fewer repetitions and frames (a smoke run)
#   VRL_BENCH_BUILD_ROOT=/tmp/x   where the two build folders go (default build/)
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"

"$root/tools/install-deps.sh" bench

build_root=${VRL_BENCH_BUILD_ROOT:-$root/build}
host_dir=$build_root/bench-host
l32_dir=$build_root/bench-linux32
out_dir=$build_root/bench-out
jobs=8  # the machine is shared
quick=${BENCH_QUICK:-0}

if [ "$quick" = 1 ]; then
	gbench_args=(--benchmark_min_time=0.05)
	calls=2000
	round_args=(--reps 3 --frames 12)
	cg_frames=6
	alloc_frames=1500
else
	gbench_args=(--benchmark_repetitions=9 --benchmark_report_aggregates_only=true)
	calls=20000
	round_args=(--reps 15 --frames 60)
	cg_frames=12
	alloc_frames=6000
fi

echo "==== build"
# The host tree is optimised across files at link time, as the shim is.
cmake -S . -B "$host_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INTERPROCEDURAL_OPTIMIZATION=ON \
	-DVRL_BUILD_TESTS=OFF -DVRL_BUILD_BENCH=ON >/dev/null
cmake --build "$host_dir" --parallel "$jobs" --target bench_checktransmit bench_checktransmit_calls
cmake -S . -B "$l32_dir" -G Ninja --toolchain cmake/toolchain-linux32.cmake -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	-DVRL_BUILD_TESTS=OFF -DVRL_BUILD_BENCH=ON >/dev/null
cmake --build "$l32_dir" --parallel "$jobs" --target bench_gs_round bench_gs_allocs vorlin_match
rm -rf "$out_dir"
mkdir -p "$out_dir"

# Sum of callgrind's inclusive cost of the functions matching an extended
# regular expression (as callgrind_annotate names them: file:function; match
# the function's own file: code inlined from headers is listed once more
# under the header's name, and the function's own entry includes it). The
# annotator runs from / because it shortens names below its working folder
# and then lists some functions twice.
cg_inclusive() {
	(cd / && callgrind_annotate --inclusive=yes --threshold=100 --auto=no "$1" 2>/dev/null) |
		awk -v re="$2" '
			/^-+$/ { next }
			/^ *[0-9,]+ \([ 0-9.]+%\) +/ {
				line = $0
				n = line; sub(/^ */, "", n); sub(/ .*/, "", n); gsub(/,/, "", n)
				fn = line; sub(/^ *[0-9,]+ \([ 0-9.]+%\) +/, "", fn)
				if (fn ~ re) sum += n
			}
			END { printf "%.0f\n", sum }'
}

echo
echo "==== machine"
lscpu | grep -E '^(Model name|CPU\(s\)|Thread\(s\) per core|Core\(s\) per socket|Socket\(s\)|Hypervisor vendor):' | sed 's/  */ /g'
echo "kernel $(uname -r), $(g++ --version | head -n 1), $(valgrind --version)"
echo "load average at start: $(cut -d' ' -f1-3 /proc/loadavg)"

echo
echo "==== a. CheckTransmit per kind of pair, time (host, Google Benchmark)"
"$host_dir/bin/bench_checktransmit" --benchmark_color=false "${gbench_args[@]}"

echo
echo "==== a. CheckTransmit per kind of pair, instructions (host, callgrind, $calls calls per kind)"
(cd "$out_dir" && valgrind --tool=callgrind --callgrind-out-file=pairs.cg \
	"$host_dir/bin/bench_checktransmit_calls" "$calls" >pairs.txt 2>pairs.valgrind)
printf '%-20s %12s %12s %12s %8s\n' "pair" "CheckTransmit" "world trace" "plugin" "goal"
for part in 1 2 3 4 5 6 7; do
	file=$out_dir/pairs.cg.$part
	name=$(sed -n "${part}p" "$out_dir/pairs.txt" | sed -E 's/^pair [0-9]+ "([^"]*)".*/\1/')
	total=$(cg_inclusive "$file" 'CVorlin\.cpp:CVorlin::CheckTransmit\(')
	trace=$(cg_inclusive "$file" 'SimWorld\.cpp:CSimWorld::TraceLine\(')
	goal=""
	case "$part" in
	1 | 2 | 3 | 4) goal=$(awk -v t="$total" -v w="$trace" -v c="$calls" 'BEGIN { print ((t - w) / c <= 60) ? "met" : "MISSED" }') ;;
	esac
	awk -v n="$name" -v t="$total" -v w="$trace" -v c="$calls" -v g="$goal" \
		'BEGIN { printf "%-20s %12.1f %12.1f %12.1f %8s\n", n, t / c, w / c, (t - w) / c, g }'
done
echo "(instructions per call; plugin = CheckTransmit inclusive minus CSimWorld::TraceLine inclusive;"
echo " goal for the cheap pairs: at most 60 instructions of plugin code)"

echo
echo "==== b, c. Client-update rounds through vorlin_gs (32-bit simulator, monotonic clock)"
"$l32_dir/bin/bench_gs_round" "${round_args[@]}"
echo "(goal: a 32-player round under 1% of a 1 ms frame outside the traces)"

echo
echo "==== d. Instructions of one update round under callgrind (32-bit, $cg_frames rounds each)"
printf '%-7s %-9s %12s %8s %12s %12s %10s %12s %9s %9s %9s %8s\n' "players" "variant" "AFP Ir" "traces" "trace Ir" \
	"engine Ir" "game Ir" "plugin Ir" "per pair" "PIC thunk" "libc" "goal"
for config in "memory 8" "memory 16" "memory 32" "nomemory 32"; do
	set -- $config
	variant=$1
	players=$2
	file=$out_dir/round-$variant-$players.cg
	line=$(cd "$out_dir" && valgrind --tool=callgrind --collect-atstart=no \
		'--toggle-collect=CServerPlugin::CheckTransmit*' --callgrind-out-file="$file" \
		"$l32_dir/bin/bench_gs_round" --callgrind "$variant" "$players" --warmup 60 --frames "$cg_frames" \
		2>"$file.valgrind")
	traces=$(sed -E 's/.* traces ([0-9]+) .*/\1/' <<<"$line")
	read -r afp plugin trace engine game thunk libc < <(awk -v shim=/vorlin_gs -v game=/cs_i386.so \
		-v engine=/bench_gs_round -v trace='CSimEngine::TraceLine' -v list="$file.self" \
		-f "$root/bench/callgrind_split.awk" "$file.1")
	awk -v p="$players" -v v="$variant" -v a="$afp" -v k="$traces" -v t="$trace" -v e="$engine" -v g="$game" \
		-v u="$plugin" -v h="$thunk" -v c="$libc" -v f="$cg_frames" 'BEGIN {
			pair = u / f / (p * (p - 1))
			goal = (p == 32 && v == "memory") ? (pair <= 150 ? "met" : "MISSED") : ""
			printf "%-7d %-9s %12.0f %8.0f %12.0f %12.0f %10.0f %12.0f %9.1f %9.0f %9.0f %8s\n", p, v, a / f, k / f,
				t / f, e / f, g / f, u / f, pair, h / f, c / f, goal
		}'
done
echo "(per round, split by the call edges out of the library (bench/callgrind_split.awk): AFP = all of"
echo " the library's pfnAddToFullPack calls; trace = its calls of pfnTraceLine; engine = its calls of other"
echo " engine functions (entity index, player stats); game = its calls of the stand-in's pfnAddToFullPack;"
echo " plugin = the library's own instructions and the C library functions it calls; per pair = plugin"
echo " over n(n-1); PIC thunk and libc = the parts of plugin spent in __x86.get_pc_thunk.* and in C"
echo " library functions; goal: at most 150 per pair at 32 players with the memory)"
echo "the library's own functions by exclusive instructions per round, 32 players with the memory:"
sort -rn "$out_dir/round-memory-32.cg.self" | head -n 16 |
	awk -v f="$cg_frames" '{ n = $1; $1 = ""; printf "  %9.0f %s\n", n / f, $0 }'

echo
echo "==== e. Allocations after Init (32-bit, interposed malloc family)"
"$l32_dir/bin/bench_gs_allocs" --frames "$alloc_frames" | tee "$out_dir/allocs.txt"
grep -oE 'vorlin_gs\.so\+0x[0-9a-f]+' "$out_dir/allocs.txt" | sort -u | while read -r at; do
	echo "  ${at}: $(addr2line -f -C -e "$l32_dir/bin/vorlin_gs.so" "${at#vorlin_gs.so+}" | paste -sd' ')"
done
echo "(goal: no allocation after Init)"

echo
echo "==== f. Decision-and-trace digests (32-bit): every trace and every pfnAddToFullPack answer"
"$l32_dir/bin/bench_gs_round" --digest
"$l32_dir/bin/vorlin_match" --quiet --no-audit --digest | tail -n 1
echo "(the same digests from a build that decides and traces alike; the match's from vorlin_match --digest)"
