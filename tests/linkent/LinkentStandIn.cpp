// A game library in miniature: a few entity class functions, each reporting
// its calls, with one name of several case pairs left out on purpose and
// one class that the shim does not know.

#include "LinkentTestProbe.h"

#ifdef _WIN32
#define STANDIN_EXPORT extern "C" __declspec(dllexport)
#else
#define STANDIN_EXPORT extern "C" __attribute__((visibility("default")))
#endif

static LinkentCallRecorder s_pfnRecord;

STANDIN_EXPORT void StandInAttach(LinkentCallRecorder pfnRecord)
{
	s_pfnRecord = pfnRecord;
}

#define STANDIN_ENTITY(name)                                    \
	STANDIN_EXPORT void LINKENT_TEST_CDECL name(entvars_t* pev) \
	{                                                           \
		if (s_pfnRecord)                                        \
			s_pfnRecord(#name, pev);                            \
	}

#include "LinkentStandInNames.h"
