#ifndef VRL_ISERVERPLUGIN_H
#define VRL_ISERVERPLUGIN_H

#include "FormatCheck.h"

class CPlayer;

// The engine services the core calls. One implementation per engine binding.
// Texts are formatted into 128-byte buffers (at most 127 characters).
class IServerPlugin
{
public:
	// One console line; the line end is added here (see VrlFormatLine).
	VRL_PRINTF(2, 3) virtual void PrintfConsole(const char* fmt, ...) = 0;
	// One log line, formatted into a 1024-byte buffer.
	VRL_PRINTF(2, 3) virtual void LogPrintf(const char* fmt, ...) = 0;
	// Words of the command being executed, the command name included.
	virtual int GetArgc() = 0;
	// Word i, 0 being the command name; "" when out of range, never null.
	virtual const char* GetArgv(int i) = 0;
	virtual const char* GetArgs() = 0;
	// Binding start-up; acts once per process.
	virtual void Init() = 0;
	// Server time in seconds; every timer of the core is on this clock.
	virtual float GetTime() = 0;
	// Asks p's client for a variable: the one way every query goes, so the
	// one place that decides who is asked (CPlayer::MayBeAsked). Nothing
	// when p is null or may not be asked.
	void QueryCvar(CPlayer* p, const char* name, int requestId);
	// The binding's half of QueryCvar: sends the query to p's client, who
	// may be asked.
	virtual void SendCvarQuery(CPlayer* p, const char* name, int requestId) = 0;
	// Adds a server console command; handler runs with the command line set.
	virtual void RegisterCommandCallback(const char* name, void (*handler)()) = 0;
	// A chat line to every player; no line end is added.
	VRL_PRINTF(2, 3) virtual void HudPrintfAll(const char* fmt, ...) = 0;
	virtual const char* GetCvarValue(const char* name) = 0;
	virtual void SetCvarValue(const char* name, const char* value) = 0;
};

// The declarations of every override, for an implementation's class body.
#define VRL_SERVER_PLUGIN_OVERRIDES \
	VRL_PRINTF(2, 3) void PrintfConsole(const char* fmt, ...) override; \
	VRL_PRINTF(2, 3) void LogPrintf(const char* fmt, ...) override; \
	int GetArgc() override; \
	const char* GetArgv(int i) override; \
	const char* GetArgs() override; \
	void Init() override; \
	float GetTime() override; \
	void SendCvarQuery(CPlayer* p, const char* name, int requestId) override; \
	void RegisterCommandCallback(const char* name, void (*handler)()) override; \
	VRL_PRINTF(2, 3) void HudPrintfAll(const char* fmt, ...) override; \
	const char* GetCvarValue(const char* name) override; \
	void SetCvarValue(const char* name, const char* value) override;

#endif
