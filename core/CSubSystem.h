#ifndef VRL_CSUBSYSTEM_H
#define VRL_CSUBSYSTEM_H

#include "ISubSystem.h"

// Base of every feature module: the enabled flag, one level of pause,
// the name and the engine abstraction.
class CSubSystem : public ISubSystem
{
public:
	bool m_bEnabled;
	bool m_bWasEnabled;       // saved by Pause
	char* m_pszName;          // null for every module of the system
	IServerPlugin* m_pPlugin;

	CSubSystem();
	~CSubSystem();

	bool IsEnabled() override;
	void SetEnabled(bool enabled) override;
	char* GetName() override;
	void Pause() override;
	void UnPause() override;
};

#endif
