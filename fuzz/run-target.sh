#!/bin/sh
# run-target.sh TARGET SECONDS WORKDIR STORED_CORPUS
#
# Runs one fuzz target for SECONDS: first every input of the stored corpus,
# then new ones; what it finds new goes to WORKDIR/corpus, a failing input
# to WORKDIR/crash-... (the stored corpus is only read).
set -eu
target=$1
seconds=$2
work=$3
stored=$4
mkdir -p "$work/corpus"
# No leak check per input: the simulator keeps its records across inputs.
exec "$target" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2560 -detect_leaks=0 -max_len=16384 \
	-print_final_stats=1 -artifact_prefix="$work/" "$work/corpus" "$stored"
