# Splits a callgrind profile (a dump of the library's pfnAddToFullPack calls)
# by who runs the instructions, following the call edges out of the library:
#   plugin  instructions of the library's own functions, and of the C
#           library and loader functions it calls (memset, strcmp, ...)
#   trace   calls from the library into the engine's trace function
#   engine  calls from the library into any other function of the engine
#           (the program that loaded it)
#   game    calls from the library into the game library
# Prints: "total plugin trace engine game thunk libc" (total = the
# profile's summary; thunk and libc = the parts of plugin spent in the i386
# PIC thunks __x86.get_pc_thunk.* and in C library calls). With -v list=FILE, also writes "<cost> <function>"
# lines of the library's own functions (exclusive cost) to FILE.
#
#   awk -v shim=vorlin_gs.so -v game=cs_i386.so -v engine=bench_gs_round \
#       -v trace='CSimEngine::TraceLine' -f callgrind_split.awk callgrind.out
#
# The profile format: "ob=", "fl=", "fn=" open a function's block; cost
# lines are "<position> <cost>"; "cob=", "cfi=", "cfn=" name the callee of
# the next "calls=" line (cob= and cfi= only for that call, the caller's
# own otherwise), and the cost line after "calls=" is that call's inclusive
# cost. Names may be given once as "(id) name" and later as "(id)" alone.

function named(text, table,    id, rest) {
	if (text !~ /^\(/)
		return text
	id = text
	sub(/\).*/, ")", id)
	rest = text
	sub(/^\([0-9]+\) ?/, "", rest)
	if (rest != "")
		table[id] = rest
	return table[id]
}

function kind(object, function_name) {
	if (index(object, shim))
		return "shim"
	if (index(object, game))
		return "game"
	if (index(object, engine))
		return (index(function_name, trace) ? "trace" : "engine")
	return "runtime"
}

BEGIN {
	in_call = 0
}

/^summary:/ { total = $2; next }
/^ob=/ { ob = named(substr($0, 4), obs); next }
/^fn=/ { fn = named(substr($0, 4), fns); caller = kind(ob, fn); cob = ""; next }
/^cob=/ { cob = named(substr($0, 5), obs); next }
/^cfn=/ { cfn = named(substr($0, 5), fns); next }
/^calls=/ { in_call = 1; next }
/^(fl|fi|fe|cfi|cfl)=/ { next }
/^[0-9+*-]/ {
	cost = $NF
	if (in_call) {
		in_call = 0
		callee = kind(cob != "" ? cob : ob, cfn)
		cob = ""
		if (caller == "shim" && callee != "shim") {
			split_cost[callee == "runtime" ? "plugin" : callee] += cost
			if (callee == "runtime")
				split_cost["runtime"] += cost
		}
	} else if (caller == "shim") {
		split_cost["plugin"] += cost
		self_cost[fn] += cost
		if (index(fn, "get_pc_thunk"))
			split_cost["thunk"] += cost
	}
	next
}

END {
	printf "%.0f %.0f %.0f %.0f %.0f %.0f %.0f\n", total, split_cost["plugin"], split_cost["trace"], \
		split_cost["engine"], split_cost["game"], split_cost["thunk"], split_cost["runtime"]
	if (list != "")
		for (f in self_cost)
			printf "%.0f %s\n", self_cost[f], f > list
}
