#ifndef VRL_ISUBSYSTEM_H
#define VRL_ISUBSYSTEM_H

class IServerPlugin;
class CPlayer;

// The interface every feature module implements, in this slot order.
class ISubSystem
{
public:
	virtual bool IsEnabled() = 0;
	virtual void SetEnabled(bool enabled) = 0;
	virtual char* GetName() = 0;
	virtual void RunFrame() = 0;
	virtual void Init(IServerPlugin* plugin) = 0;
	virtual void OnJoinGame(CPlayer* p) = 0;
	virtual void OnLeaveGame(CPlayer* p) = 0;
	virtual void Unload() = 0;
	virtual void Pause() = 0;
	virtual void UnPause() = 0;
};

#endif
