#ifndef VRL_TIER1_CONVAR_H
#define VRL_TIER1_CONVAR_H

// Console commands and variables as the engine's console sees them: the
// engine calls their virtual slots and reads their fields in place, so the
// layouts and slot orders are the engine's. Objects made before
// ConVar_Register wait in a list; ConVar_Register hands them to the
// accessor, and every later one registers itself when it is made.

#include "Command.h"
#include "src_engine.h"

class ConVar;
class IConVar;

typedef void (*FnCommandCallbackVoid_t)();
typedef void (*FnCommandCallback_t)(const CCommand& command);
typedef int (*FnCommandCompletionCallback)(const char* partial, char commands[64][64]);
typedef void (*FnChangeCallback_t)(IConVar* var, const char* oldValue, float oldFloatValue);

class ICommandCallback
{
public:
	virtual void CommandCallback(const CCommand& command) = 0;

protected:
	~ICommandCallback() {}
};

class ICommandCompletionCallback;

// Registers a command with the console; no destructor.
class IConCommandBaseAccessor
{
public:
	virtual bool RegisterConCommandBase(ConCommandBase* command) = 0;

protected:
	~IConCommandBaseAccessor() {}
};

// The console this module registers with (the plugin sets it).
extern ICvar* g_pCVar;

// Hands every waiting command and variable to accessor (null: straight to
// g_pCVar), adding flags to each; later ones register at once. Needs
// g_pCVar; runs once until ConVar_Unregister.
void ConVar_Register(int flags = 0, IConCommandBaseAccessor* accessor = nullptr);
// Withdraws every command and variable of this module from g_pCVar.
void ConVar_Unregister();

// 24 bytes: vptr, next, registered, name, help, flags.
class ConCommandBase
{
public:
	ConCommandBase();
	ConCommandBase(const char* name, const char* help = nullptr, int flags = 0);
	virtual ~ConCommandBase();                           // 0, 1
	virtual bool IsCommand() const;                      // 2
	virtual bool IsFlagSet(int flag) const;              // 3
	virtual void AddFlags(int flags);                    // 4
	virtual const char* GetName() const;                 // 5
	virtual const char* GetHelpText() const;             // 6
	virtual bool IsRegistered() const;                   // 7
	virtual CVarDLLIdentifier_t GetDLLIdentifier() const; // 8

protected:
	virtual void Create(const char* name, const char* help = nullptr, int flags = 0); // 9
	virtual void Init();                                 // 10

public:
	// The console's bookkeeping (the engine side sets it).
	void SetRegistered(bool registered) { m_bRegistered = registered; }
	int GetFlags() const { return m_nFlags; }

	ConCommandBase* m_pNext;
	bool m_bRegistered;
	const char* m_pszName;
	const char* m_pszHelpString;
	int m_nFlags;

protected:
	friend void ConVar_Register(int flags, IConCommandBaseAccessor* accessor);
	friend void ConVar_Unregister();
	static ConCommandBase* s_pConCommandBases;
	static IConCommandBaseAccessor* s_pAccessor;
};

// 36 bytes: the base, the callback, the completion, three flag bits.
class ConCommand : public ConCommandBase
{
public:
	ConCommand(const char* name, FnCommandCallbackVoid_t callback, const char* help = nullptr, int flags = 0,
		FnCommandCompletionCallback completion = nullptr);
	ConCommand(const char* name, FnCommandCallback_t callback, const char* help = nullptr, int flags = 0,
		FnCommandCompletionCallback completion = nullptr);
	ConCommand(const char* name, ICommandCallback* callback, const char* help = nullptr, int flags = 0,
		ICommandCompletionCallback* completion = nullptr);
	~ConCommand() override;
	bool IsCommand() const override;
	virtual int AutoCompleteSuggest(const char* partial, void* commands); // 11
	virtual bool CanAutoComplete();                                       // 12
	virtual void Dispatch(const CCommand& command);                       // 13

	union
	{
		FnCommandCallbackVoid_t m_fnCommandCallbackV1;
		FnCommandCallback_t m_fnCommandCallback;
		ICommandCallback* m_pCommandCallback;
	};
	union
	{
		FnCommandCompletionCallback m_fnCompletionCallback;
		ICommandCompletionCallback* m_pCommandCompletionCallback;
	};
	bool m_bHasCompletionCallback : 1;
	bool m_bUsingNewCommandCallback : 1;
	bool m_bUsingCommandCallbackInterface : 1;
};

// What the console's variable face offers; no destructor.
class IConVar
{
public:
	virtual void SetValue(const char* value) = 0;
	virtual void SetValue(float value) = 0;
	virtual void SetValue(int value) = 0;
	virtual const char* GetName() const = 0;
	virtual bool IsFlagSet(int flag) const = 0;

protected:
	~IConVar() {}
};

// 72 bytes: the base, the IConVar face at 24, parent, default, string,
// its length, float, int, limits, change callback. A copy of a variable
// points to the original as its parent; values live in the parent.
class ConVar : public ConCommandBase, public IConVar
{
public:
	ConVar(const char* name, const char* defaultValue, int flags = 0);
	ConVar(const char* name, const char* defaultValue, int flags, const char* help);
	ConVar(const char* name, const char* defaultValue, int flags, const char* help,
		bool hasMin, float minValue, bool hasMax, float maxValue);
	ConVar(const char* name, const char* defaultValue, int flags, const char* help, FnChangeCallback_t callback);
	~ConVar() override;

	bool IsFlagSet(int flag) const override;
	const char* GetHelpText() const override;
	bool IsRegistered() const override;
	const char* GetName() const override;
	void AddFlags(int flags) override;
	bool IsCommand() const override;

	void SetValue(const char* value) override;    // 11
	void SetValue(float value) override;          // 12
	void SetValue(int value) override;            // 13

	float GetFloat() const { return m_pParent->m_fValue; }
	int GetInt() const { return m_pParent->m_nValue; }
	bool GetBool() const { return GetInt() != 0; }
	// The text; a never-as-string variable answers the flag's name.
	const char* GetString() const
	{
		if (m_nFlags & FCVAR_NEVER_AS_STRING)
			return "FCVAR_NEVER_AS_STRING";
		return m_pParent->m_pszString ? m_pParent->m_pszString : "";
	}
	const char* GetDefault() const { return m_pParent->m_pszDefaultValue; }

protected:
	virtual void InternalSetValue(const char* value);           // 14
	virtual void InternalSetFloatValue(float value);            // 15
	virtual void InternalSetIntValue(int value);                // 16
	virtual bool ClampValue(float& value);                      // 17
	virtual void ChangeStringValue(const char* value, float oldValue); // 18
	virtual void Create(const char* name, const char* defaultValue, int flags = 0, const char* help = nullptr,
		bool hasMin = false, float minValue = 0.0f, bool hasMax = false, float maxValue = 0.0f,
		FnChangeCallback_t callback = nullptr);                 // 19
	void Init() override;

public:
	ConVar* m_pParent;
	const char* m_pszDefaultValue;
	char* m_pszString;
	int m_StringLength;
	float m_fValue;
	int m_nValue;
	bool m_bHasMin;
	float m_fMinVal;
	bool m_bHasMax;
	float m_fMaxVal;
	FnChangeCallback_t m_fnChangeCallback;
};

#endif
