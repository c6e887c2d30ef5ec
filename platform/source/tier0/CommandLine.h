#ifndef VRL_TIER0_COMMANDLINE_H
#define VRL_TIER0_COMMANDLINE_H

// The process's command line as tier0 keeps it (CommandLine_Tier0): the
// engine sets it at start, modules read their parameters from it ("-game").
// 12 slots, no destructor.

#include "src_types.h"

class ICommandLine
{
public:
	virtual void CreateCmdLine(const char* commandLine) = 0;                        // 0
	virtual void CreateCmdLine(int argc, char** argv) = 0;
	virtual const char* GetCmdLine() const = 0;
	virtual const char* CheckParm(const char* name, const char** value = nullptr) const = 0;
	virtual void RemoveParm(const char* name) = 0;
	virtual void AppendParm(const char* name, const char* values) = 0;
	virtual const char* ParmValue(const char* name, const char* defaultValue = nullptr) const = 0; // 6
	virtual int ParmValue(const char* name, int defaultValue) const = 0;
	virtual float ParmValue(const char* name, float defaultValue) const = 0;
	virtual int ParmCount() const = 0;
	virtual int FindParm(const char* name) const = 0;                               // 0: none
	virtual const char* GetParm(int index) const = 0;                               // 11

protected:
	~ICommandLine() {}
};

SRC_EXPORT ICommandLine* CommandLine_Tier0();

#endif
