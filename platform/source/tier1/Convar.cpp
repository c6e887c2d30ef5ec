#include "Convar.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

ICvar* g_pCVar = nullptr;

ConCommandBase* ConCommandBase::s_pConCommandBases = nullptr;
IConCommandBaseAccessor* ConCommandBase::s_pAccessor = nullptr;

static bool s_bRegistered = false;
static CVarDLLIdentifier_t s_nDLLIdentifier = -1;

namespace
{
class CDefaultAccessor : public IConCommandBaseAccessor
{
public:
	bool RegisterConCommandBase(ConCommandBase* command) override
	{
		g_pCVar->RegisterConCommand(command);
		return true;
	}
};
CDefaultAccessor s_DefaultAccessor;
} // namespace

void ConVar_Register(int flags, IConCommandBaseAccessor* accessor)
{
	if (!g_pCVar || s_bRegistered)
		return;
	s_bRegistered = true;
	s_nDLLIdentifier = g_pCVar->AllocateDLLIdentifier();
	ConCommandBase::s_pAccessor = accessor ? accessor : &s_DefaultAccessor;
	ConCommandBase* next = nullptr;
	for (ConCommandBase* cur = ConCommandBase::s_pConCommandBases; cur; cur = next)
	{
		next = cur->m_pNext;
		cur->AddFlags(flags);
		cur->Init();
	}
	ConCommandBase::s_pConCommandBases = nullptr;
}

void ConVar_Unregister()
{
	if (!g_pCVar || !s_bRegistered)
		return;
	g_pCVar->UnregisterConCommands(s_nDLLIdentifier);
	s_nDLLIdentifier = -1;
	s_bRegistered = false;
	ConCommandBase::s_pAccessor = nullptr;
}

// ConCommandBase

ConCommandBase::ConCommandBase()
	: m_pNext(nullptr), m_bRegistered(false), m_pszName(nullptr), m_pszHelpString(nullptr), m_nFlags(0)
{
}

ConCommandBase::ConCommandBase(const char* name, const char* help, int flags)
{
	Create(name, help, flags);
}

ConCommandBase::~ConCommandBase()
{
}

bool ConCommandBase::IsCommand() const
{
	return true;
}

bool ConCommandBase::IsFlagSet(int flag) const
{
	return (m_nFlags & flag) != 0;
}

void ConCommandBase::AddFlags(int flags)
{
	m_nFlags |= flags;
}

const char* ConCommandBase::GetName() const
{
	return m_pszName;
}

const char* ConCommandBase::GetHelpText() const
{
	return m_pszHelpString;
}

bool ConCommandBase::IsRegistered() const
{
	return m_bRegistered;
}

CVarDLLIdentifier_t ConCommandBase::GetDLLIdentifier() const
{
	return s_nDLLIdentifier;
}

void ConCommandBase::Create(const char* name, const char* help, int flags)
{
	m_bRegistered = false;
	m_pszName = name;
	m_pszHelpString = help ? help : "";
	m_nFlags = flags;
	m_pNext = nullptr;
	if (!(m_nFlags & FCVAR_UNREGISTERED))
	{
		m_pNext = s_pConCommandBases;
		s_pConCommandBases = this;
	}
	if (s_pAccessor)
		Init();
}

void ConCommandBase::Init()
{
	if (!s_pAccessor)
		return;
	// Registered now: out of the waiting list.
	for (ConCommandBase** link = &s_pConCommandBases; *link; link = &(*link)->m_pNext)
	{
		if (*link == this)
		{
			*link = m_pNext;
			break;
		}
	}
	m_pNext = nullptr;
	s_pAccessor->RegisterConCommandBase(this);
}

// ConCommand

ConCommand::ConCommand(const char* name, FnCommandCallbackVoid_t callback, const char* help, int flags,
	FnCommandCompletionCallback completion)
{
	m_fnCommandCallbackV1 = callback;
	m_fnCompletionCallback = completion;
	m_bHasCompletionCallback = completion != nullptr;
	m_bUsingNewCommandCallback = false;
	m_bUsingCommandCallbackInterface = false;
	ConCommandBase::Create(name, help, flags);
}

ConCommand::ConCommand(const char* name, FnCommandCallback_t callback, const char* help, int flags,
	FnCommandCompletionCallback completion)
{
	m_fnCommandCallback = callback;
	m_fnCompletionCallback = completion;
	m_bHasCompletionCallback = completion != nullptr;
	m_bUsingNewCommandCallback = true;
	m_bUsingCommandCallbackInterface = false;
	ConCommandBase::Create(name, help, flags);
}

ConCommand::ConCommand(const char* name, ICommandCallback* callback, const char* help, int flags,
	ICommandCompletionCallback* completion)
{
	m_pCommandCallback = callback;
	m_pCommandCompletionCallback = completion;
	m_bHasCompletionCallback = completion != nullptr;
	m_bUsingNewCommandCallback = false;
	m_bUsingCommandCallbackInterface = true;
	ConCommandBase::Create(name, help, flags);
}

ConCommand::~ConCommand()
{
}

bool ConCommand::IsCommand() const
{
	return true;
}

int ConCommand::AutoCompleteSuggest(const char* partial, void* commands)
{
	return 0;
}

bool ConCommand::CanAutoComplete()
{
	return m_bHasCompletionCallback;
}

void ConCommand::Dispatch(const CCommand& command)
{
	if (m_bUsingNewCommandCallback)
	{
		if (m_fnCommandCallback)
			m_fnCommandCallback(command);
	}
	else if (m_bUsingCommandCallbackInterface)
	{
		if (m_pCommandCallback)
			m_pCommandCallback->CommandCallback(command);
	}
	else if (m_fnCommandCallbackV1)
	{
		m_fnCommandCallbackV1();
	}
}

// ConVar

ConVar::ConVar(const char* name, const char* defaultValue, int flags)
{
	Create(name, defaultValue, flags);
}

ConVar::ConVar(const char* name, const char* defaultValue, int flags, const char* help)
{
	Create(name, defaultValue, flags, help);
}

ConVar::ConVar(const char* name, const char* defaultValue, int flags, const char* help,
	bool hasMin, float minValue, bool hasMax, float maxValue)
{
	Create(name, defaultValue, flags, help, hasMin, minValue, hasMax, maxValue);
}

ConVar::ConVar(const char* name, const char* defaultValue, int flags, const char* help, FnChangeCallback_t callback)
{
	Create(name, defaultValue, flags, help, false, 0.0f, false, 0.0f, callback);
}

ConVar::~ConVar()
{
	free(m_pszString);
	m_pszString = nullptr;
}

bool ConVar::IsFlagSet(int flag) const
{
	return (m_pParent->m_nFlags & flag) != 0;
}

const char* ConVar::GetHelpText() const
{
	return m_pParent->m_pszHelpString;
}

bool ConVar::IsRegistered() const
{
	return m_pParent->m_bRegistered;
}

const char* ConVar::GetName() const
{
	return m_pParent->m_pszName;
}

void ConVar::AddFlags(int flags)
{
	m_pParent->m_nFlags |= flags;
}

bool ConVar::IsCommand() const
{
	return false;
}

void ConVar::SetValue(const char* value)
{
	m_pParent->InternalSetValue(value);
}

void ConVar::SetValue(float value)
{
	m_pParent->InternalSetFloatValue(value);
}

void ConVar::SetValue(int value)
{
	m_pParent->InternalSetIntValue(value);
}

void ConVar::InternalSetValue(const char* value)
{
	const char* text = value ? value : "";
	float oldValue = m_fValue;
	float number = static_cast<float>(atof(text));
	char clamped[32];
	if (ClampValue(number))
	{
		snprintf(clamped, sizeof(clamped), "%f", number);
		text = clamped;
	}
	m_fValue = number;
	m_nValue = static_cast<int>(number);
	if (!(m_nFlags & FCVAR_NEVER_AS_STRING))
		ChangeStringValue(text, oldValue);
}

void ConVar::InternalSetFloatValue(float value)
{
	if (value == m_fValue)
		return;
	float oldValue = m_fValue;
	ClampValue(value);
	m_fValue = value;
	m_nValue = static_cast<int>(value);
	if (!(m_nFlags & FCVAR_NEVER_AS_STRING))
	{
		char text[32];
		snprintf(text, sizeof(text), "%f", value);
		ChangeStringValue(text, oldValue);
	}
}

void ConVar::InternalSetIntValue(int value)
{
	if (value == m_nValue)
		return;
	float oldValue = m_fValue;
	float number = static_cast<float>(value);
	if (ClampValue(number))
		value = static_cast<int>(number);
	m_fValue = number;
	m_nValue = value;
	if (!(m_nFlags & FCVAR_NEVER_AS_STRING))
	{
		char text[32];
		snprintf(text, sizeof(text), "%d", value);
		ChangeStringValue(text, oldValue);
	}
}

bool ConVar::ClampValue(float& value)
{
	if (m_bHasMin && value < m_fMinVal)
	{
		value = m_fMinVal;
		return true;
	}
	if (m_bHasMax && value > m_fMaxVal)
	{
		value = m_fMaxVal;
		return true;
	}
	return false;
}

void ConVar::ChangeStringValue(const char* value, float oldValue)
{
	size_t length = strlen(value) + 1;
	char* old = nullptr;
	if (m_fnChangeCallback && m_pszString)
	{
		old = static_cast<char*>(calloc(strlen(m_pszString) + 1, 1));
		if (old)
			strcpy(old, m_pszString);
	}
	if (!m_pszString || static_cast<int>(length) > m_StringLength)
	{
		char* grown = static_cast<char*>(calloc(length, 1));
		if (!grown)
		{
			free(old);
			return;
		}
		free(m_pszString);
		m_pszString = grown;
		m_StringLength = static_cast<int>(length);
	}
	memcpy(m_pszString, value, length);
	if (m_fnChangeCallback && (!old || strcmp(old, m_pszString) != 0))
		m_fnChangeCallback(this, old ? old : "", oldValue);
	free(old);
}

void ConVar::Create(const char* name, const char* defaultValue, int flags, const char* help,
	bool hasMin, float minValue, bool hasMax, float maxValue, FnChangeCallback_t callback)
{
	m_pParent = this;
	m_pszDefaultValue = defaultValue ? defaultValue : "";
	m_StringLength = static_cast<int>(strlen(m_pszDefaultValue)) + 1;
	m_pszString = static_cast<char*>(calloc(m_StringLength, 1));
	if (m_pszString)
		memcpy(m_pszString, m_pszDefaultValue, m_StringLength);
	else
		m_StringLength = 0;
	m_bHasMin = hasMin;
	m_fMinVal = minValue;
	m_bHasMax = hasMax;
	m_fMaxVal = maxValue;
	m_fnChangeCallback = callback;
	m_fValue = static_cast<float>(atof(m_pszDefaultValue));
	m_nValue = static_cast<int>(m_fValue);
	ConCommandBase::Create(name, help, flags);
}

void ConVar::Init()
{
	ConCommandBase::Init();
}
