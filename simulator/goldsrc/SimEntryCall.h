#ifndef VRL_SIMENTRYCALL_H
#define VRL_SIMENTRYCALL_H

// The engine's call of a game library's GiveFnptrsToDll, with the stack
// pointer read around it. A frame pointer in the caller would hide a callee
// of the wrong calling convention (it restores the stack pointer from the
// frame), so the call is made from a few instructions of our own that
// compare the stack pointer before the arguments are pushed with the one
// after the call returns.

#include "goldsrc_api.h"

enum
{
	// How far the call leaves the stack pointer moved: the Windows
	// convention of the entry point has the callee remove its two arguments
	// (0), the C convention leaves them for the caller (8 bytes below).
#ifdef _WIN32
	SIM_GIVEFNPTRS_STACK_MOVE = 0,
#else
	SIM_GIVEFNPTRS_STACK_MOVE = -8,
#endif
};

// Calls give(table, globals) and returns how many bytes the stack pointer
// moved across the call (negative: arguments left on the stack).
int SimCallGiveFnptrs(GiveFnptrsToDllFn give, enginefuncs_t* table, globalvars_t* globals);

#endif
