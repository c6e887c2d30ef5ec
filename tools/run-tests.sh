#!/usr/bin/env bash
# Builds the five builds (host and linux32 with ASan+UBSan, linux32, the
# fuzz targets, win32 under wine) into build/<name>, runs all tests of each
# (each fuzz target for 30 s after its stored corpus), checks that each
# build takes a user's own flags (tools/check-user-flags.sh), prints a
# summary with the passed, skipped and failed tests of each build, and fails
# when any build fails, any test fails or a build runs no test. The builds
# that run tests under the real hosts require them (VRL_REQUIRE_HOSTS): a
# clone without ../shared/hosts fails to configure there.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"

"$root/tools/install-deps.sh"

jobs=$(nproc)
# UBSan prints no stack trace unless asked.
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}
builds=(host-asan linux32 linux32-asan fuzz win32)
# The real SourceHook runs the 32-bit Linux builds' tests, Metamod-P the
# Windows build's.
hosts_builds=" linux32 linux32-asan win32 "

total_passed=0
total_skipped=0
total_failed=0
summary=()

for name in "${builds[@]}"; do
	dir=build/$name
	log=$dir/ctest.log
	echo "==== $name: configure and build"
	t0=$SECONDS
	require=OFF
	[[ $hosts_builds == *" $name "* ]] && require=ON
	if ! cmake --preset "$name" "-DVRL_REQUIRE_HOSTS=$require"; then
		# With VRL_REQUIRE_HOSTS, also when a real host is missing.
		summary+=("$name: configure FAILED after $((SECONDS - t0)) s")
		total_failed=$((total_failed + 1))
		continue
	fi
	if ! cmake --build --preset "$name" --parallel "$jobs"; then
		summary+=("$name: build FAILED after $((SECONDS - t0)) s")
		total_failed=$((total_failed + 1))
		continue
	fi
	build_s=$((SECONDS - t0))

	echo "==== $name: test"
	t0=$SECONDS
	if [ "$name" = "win32" ] && ! tools/wine-run.sh --init "$dir"; then
		summary+=("$name: no wine prefix, tests not run, build ${build_s} s")
		total_failed=$((total_failed + 1))
		continue
	fi
	set +e
	ctest --test-dir "$dir" --parallel "$jobs" --output-on-failure \
		--no-tests=error --timeout 900 2>&1 | tee "$log"
	rc=${PIPESTATUS[0]}
	set -e
	if [ "$name" = "win32" ]; then
		tools/wine-run.sh --stop "$dir"
	fi
	test_s=$((SECONDS - t0))

	# ctest closes with "NN% tests passed, F tests failed out of T", where
	# the passed include the skipped; those it lists below that line, under
	# "The following tests did not run:", as "N - name (Skipped)" (or
	# "(Disabled)", "(Not Run)").
	line=$(grep -E '^[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' "$log" | tail -n 1 || true)
	if [ -z "$line" ]; then
		summary+=("$name: ran no test (ctest exit $rc), build ${build_s} s")
		total_failed=$((total_failed + 1))
		continue
	fi
	failed=$(sed -E 's/^[0-9]+% tests passed, ([0-9]+) tests? failed out of ([0-9]+).*/\1/' <<<"$line")
	count=$(sed -E 's/^[0-9]+% tests passed, ([0-9]+) tests? failed out of ([0-9]+).*/\2/' <<<"$line")
	skipped=$(awk '/^The following tests did not run:/ { list = 1; next }
		list && /^[[:space:]]+[0-9]+ - .* \((Skipped|Disabled|Not Run)\)$/ { n++ }
		list && !/^[[:space:]]+[0-9]+ - / { list = 0 }
		END { print n + 0 }' "$log")
	if [ "$count" -eq 0 ]; then
		summary+=("$name: ran no test, build ${build_s} s")
		total_failed=$((total_failed + 1))
		continue
	fi
	if [ "$rc" -ne 0 ] && [ "$failed" -eq 0 ]; then
		# ctest failed for a reason it did not count as a test failure.
		failed=1
	fi
	passed=$((count - failed - skipped))
	[ "$passed" -ge 0 ] || passed=0
	state=ok
	[ "$failed" -eq 0 ] || state=FAILED
	summary+=("$name: $state with $passed passed, $skipped skipped and $failed failed of $count tests, build ${build_s} s, tests ${test_s} s")
	total_passed=$((total_passed + passed))
	total_skipped=$((total_skipped + skipped))
	total_failed=$((total_failed + failed))
done

# A user's own compiler and linker flags add to each toolchain's.
echo "==== user flags"
if tools/check-user-flags.sh "${builds[@]}"; then
	summary+=("user flags: ok in every build")
else
	summary+=("user flags: FAILED")
	total_failed=$((total_failed + 1))
fi

echo
echo "==== summary"
for s in "${summary[@]}"; do
	echo "$s"
done
echo "$total_passed passed, $total_skipped skipped, $total_failed failed"

[ "$total_failed" -eq 0 ]
