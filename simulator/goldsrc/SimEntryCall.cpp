#include "SimEntryCall.h"

// int SimMeasuredCall(void* fn, void* a, void* b), C convention: calls
// fn(a, b) with the stack aligned to 16 bytes at the call (as either ABI
// expects) and returns esp after the call minus esp before the pushes.
#ifdef _WIN32
#define SIM_ASM_NAME "_SimMeasuredCall"
#else
#define SIM_ASM_NAME "SimMeasuredCall"
#endif

extern "C" int SimMeasuredCall(void* fn, void* a, void* b);

__asm__(
	".text\n"
	".globl " SIM_ASM_NAME "\n"
	SIM_ASM_NAME ":\n"
	"	pushl %ebp\n"
	"	movl %esp, %ebp\n"
	"	pushl %esi\n"
	"	pushl %edi\n"
	"	movl %esp, %edi\n"        // to restore, whatever the callee did
	"	andl $-16, %esp\n"
	"	subl $8, %esp\n"          // two pushes later: 16-byte aligned
	"	movl %esp, %esi\n"        // esi and edi survive the call in both conventions
	"	pushl 16(%ebp)\n"
	"	pushl 12(%ebp)\n"
	"	call *8(%ebp)\n"
	"	movl %esp, %eax\n"
	"	subl %esi, %eax\n"
	"	movl %edi, %esp\n"
	"	popl %edi\n"
	"	popl %esi\n"
	"	popl %ebp\n"
	"	ret\n");

int SimCallGiveFnptrs(GiveFnptrsToDllFn give, enginefuncs_t* table, globalvars_t* globals)
{
	void* fn;
	static_assert(sizeof(fn) == sizeof(give), "function and data pointers differ");
	__builtin_memcpy(&fn, &give, sizeof(fn));
	return SimMeasuredCall(fn, table, globals);
}
