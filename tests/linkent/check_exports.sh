#!/bin/sh
# Checks the export table of a built GoldSrc shim against the entity names.
#
#   check_exports.sh LIBRARY NAMES_FILE
#
# ELF (.so): every listed name and the six entry points are defined global
# functions of default visibility in the dynamic symbol table, each once;
# other symbols may stand beside them.
# PE (.dll): the export directory is named gsplug.dll, has ordinal base 1 and
# holds exactly the listed names and the six entry points, none forwarded to
# another library, GiveFnptrsToDll at ordinal 1 and the others at 2 onwards
# in ascending byte order; the code at ordinal 1 returns with "ret $0x8"
# (the Windows calling convention of GiveFnptrsToDll).
#
# Prints every fault found and exits 1; exits 0 when the table is right and
# 2 when it cannot check. READELF and OBJDUMP override the tools.

set -u
LC_ALL=C
export LC_ALL

if [ $# -ne 2 ]; then
	echo "usage: $0 LIBRARY NAMES_FILE" >&2
	exit 2
fi
lib=$1
names=$2
for f in "$lib" "$names"; do
	if [ ! -r "$f" ]; then
		echo "check_exports: cannot read $f" >&2
		exit 2
	fi
done

bad_line=$(grep -n -v -E '^[A-Za-z_][A-Za-z0-9_]*$' "$names" | head -n 1)
if [ -n "$bad_line" ]; then
	echo "check_exports: $names:$bad_line: not a plain name" >&2
	exit 2
fi

tmp=$(mktemp -d) || exit 2
trap 'rm -rf "$tmp"' EXIT INT TERM

entry_points="GiveFnptrsToDll GetNewDLLFunctions GetEntityAPI GetEntityAPI2 GetEntityAPI2_Post GetEngineFunctions"
{
	cat "$names"
	for e in $entry_points; do echo "$e"; done
} >"$tmp/expected"
dups=$(sort "$tmp/expected" | uniq -d)
if [ -n "$dups" ]; then
	echo "check_exports: listed twice (or an entry point in the list): $dups" >&2
	exit 2
fi

# The awk programs below print one line per fault found; faults of the
# whole table come before those of single names.
report='
	function major(text) { print "0 " text }
	function fault(text) { print "1 " text }'

magic=$(od -A n -t x1 -N 4 "$lib" | tr -d ' \n')
case $magic in
7f454c46)
	readelf=${READELF:-readelf}
	if ! "$readelf" --dyn-syms -W "$lib" >"$tmp/syms"; then
		echo "check_exports: $readelf failed on $lib" >&2
		exit 2
	fi
	awk -v expected="$tmp/expected" "$report"'
		BEGIN { while ((getline n < expected) > 0) want[n] = 1 }
		# Num: Value Size Type Bind Vis Ndx Name[@version]
		$1 ~ /^[0-9]+:$/ && NF >= 8 {
			name = $8
			sub(/@.*/, "", name)
			if (!(name in want))
				next
			if ($4 == "FUNC" && $5 == "GLOBAL" && $6 == "DEFAULT" && $7 != "UND")
				good[name]++
			else
				other[name] = other[name] " " $4 "/" $5 "/" $6 "/" $7
		}
		END {
			for (n in want) {
				if (n in other)
					fault(n ": in the dynamic symbol table but not as a defined global default function:" other[n])
				else if (!(n in good))
					fault(n ": missing from the dynamic symbol table")
				else if (good[n] > 1)
					fault(n ": " good[n] " times in the dynamic symbol table")
			}
		}' "$tmp/syms" >"$tmp/faults" || exit 2
	;;
4d5a*)
	objdump=${OBJDUMP:-i686-w64-mingw32-objdump}
	if ! "$objdump" -p "$lib" >"$tmp/pe"; then
		echo "check_exports: $objdump failed on $lib" >&2
		exit 2
	fi
	{
		echo "1 GiveFnptrsToDll"
		grep -v -x GiveFnptrsToDll "$tmp/expected" | sort | awk '{ print NR + 1, $0 }'
	} >"$tmp/ordinals"
	awk -v expected="$tmp/ordinals" "$report"'
		function hex(s,    i, v) {
			v = 0
			s = tolower(s)
			for (i = 1; i <= length(s); i++)
				v = v * 16 + index("0123456789abcdef", substr(s, i, 1)) - 1
			return v
		}
		BEGIN {
			while ((getline line < expected) > 0) {
				split(line, f, " ")
				want[f[2]] = f[1] + 0
				count++
			}
		}
		/^The Export Tables/ { exports = 1; next }
		!exports { next }
		/^Name[ \t]/ && dllname == "" { dllname = $NF; next }
		/^Ordinal Base[ \t]/ { base = $NF + 0; haveBase = 1; next }
		/^\tExport Address Table[ \t]/ && nAddresses == "" { nAddresses = hex($NF); next }
		/^\t\[Name Pointer\/Ordinal\] Table[ \t]/ { nNames = hex($NF); next }
		/Forwarder RVA/ { fault("forwarded export: " $0); next }
		/^\[Ordinal\/Name Pointer\] Table/ { table = 1; next }
		table && /^[ \t]*$/ { table = 0; next }
		table {
			# "[ index] name" with ordinal = index + base, or "[ index] +base[ ordinal] name"
			line = $0
			if (match(line, /\+base\[ *[0-9]+\]/)) {
				ord = substr(line, RSTART + 6, RLENGTH - 7) + 0
			} else if (match(line, /^[ \t]*\[ *[0-9]+\]/)) {
				ord = substr(line, RSTART, RLENGTH)
				gsub(/[^0-9]/, "", ord)
				ord = ord + base
			} else {
				fault("unreadable name table line: " line)
				next
			}
			name = $NF
			seen[name]++
			if (!(name in want))
				fault("unexpected export: " name " (ordinal " ord ")")
			else if (seen[name] > 1)
				fault(name ": exported " seen[name] " times")
			else if (ord != want[name])
				fault(name ": ordinal " ord ", expected " want[name])
			found++
		}
		END {
			if (!exports) {
				major("no export directory")
				exit
			}
			if (dllname != "gsplug.dll")
				major("export directory named \"" dllname "\", expected \"gsplug.dll\"")
			if (!haveBase || base != 1)
				major("ordinal base " base ", expected 1")
			if (nAddresses != count)
				major(nAddresses " export addresses, expected " count)
			if (nNames != count)
				major(nNames " named exports, expected " count)
			for (n in want)
				if (!(n in seen))
					fault(n ": not exported (expected ordinal " want[n] ")")
		}' "$tmp/pe" >"$tmp/faults" || exit 2
	# GiveFnptrsToDll (ordinal 1) takes its two arguments off the stack: the
	# first return of its code is "ret $0x8", not the C convention's "ret".
	image_base=$(awk '/^ImageBase[ \t]/ { print $2; exit }' "$tmp/pe")
	rva=$(sed -n -E 's/^[ \t]*\[ *[0-9]+\] \+base\[ *1\] ([0-9a-fA-F]+) Export RVA.*/\1/p' "$tmp/pe" | head -n 1)
	if [ -n "$image_base" ] && [ -n "$rva" ]; then
		start=$((0x$image_base + 0x$rva))
		ret=$("$objdump" -d --no-show-raw-insn --start-address="$start" --stop-address=$((start + 4096)) "$lib" |
			grep -m 1 -E '[[:space:]]ret[[:space:]]*' | sed -E 's/.*[[:space:]](ret.*)$/\1/; s/[[:space:]]+/ /g; s/ $//')
		if [ "$ret" != 'ret $0x8' ]; then
			echo "0 ordinal 1 returns with \"${ret:-no ret found}\", expected \"ret \$0x8\" (two stack arguments removed)" >>"$tmp/faults"
		fi
	else
		echo "0 no address for ordinal 1 in the export directory" >>"$tmp/faults"
	fi
	;;
*)
	echo "check_exports: $lib is neither ELF nor PE" >&2
	exit 2
	;;
esac

faults=$(wc -l <"$tmp/faults")
if [ "$faults" -ne 0 ]; then
	sort "$tmp/faults" | cut -c 3- | head -n 50
	if [ "$faults" -gt 50 ]; then
		echo "... and $((faults - 50)) more"
	fi
	echo "$faults fault(s) in the exports of $lib"
	exit 1
fi
echo "exports of $lib as expected: $(wc -l <"$tmp/expected") names"
