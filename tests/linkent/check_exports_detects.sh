#!/bin/sh
# The export check must fail, naming the name, when the list holds a name
# that the library does not export.
#
#   check_exports_detects.sh CHECKER LIBRARY NAMES_FILE WORK_DIR

set -u
LC_ALL=C
export LC_ALL
checker=$1
lib=$2
names=$3
list=$4/names_with_unexported.txt

{ cat "$names"; echo weapon_notlisted; } | sort >"$list" || exit 2
output=$(sh "$checker" "$lib" "$list")
status=$?
if [ "$status" -ne 1 ]; then
	echo "$output"
	echo "the check exited $status for a list with an unexported name, expected 1"
	exit 1
fi
if ! echo "$output" | grep -q '^weapon_notlisted: '; then
	echo "$output"
	echo "the check did not name weapon_notlisted"
	exit 1
fi
echo "the check caught the unexported name"
