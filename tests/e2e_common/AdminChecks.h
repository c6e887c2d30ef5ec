#ifndef VRL_E2E_ADMINCHECKS_H
#define VRL_E2E_ADMINCHECKS_H

// What a server administrator sees of the library, checked the same way on
// every engine: players withheld behind walls and while flashed, the cvar
// check's chat lines and kicks, the rcon lock and the console switches.
// Each engine's end-to-end tests give the server through IAdminServer.

#include <string>
#include <vector>

struct AdminKick
{
	int iSlot;
	int iUserId;
	std::string strReason;
};

struct AdminCommand
{
	std::string strLine;
	std::vector<std::string> Words;
};

class IAdminServer
{
public:
	// The library loaded (no map yet); a map started.
	virtual void LoadLibrary() = 0;
	virtual bool StartMap() = 0;
	// A human client of team enters; its slot (the test fails on refusal).
	virtual int JoinClient(const char* name, int team) = 0;
	virtual int TeamT() const = 0;
	virtual int TeamCT() const = 0;
	virtual void AddWall(const float* absMins, const float* absMaxs) = 0;
	virtual void PlaceAt(int slot, float x, float y, float z) = 0;
	virtual void Frame() = 0;
	virtual float Now() const = 0;
	virtual float FrameSeconds() const = 0;
	virtual bool SentLastFrame(int viewer, int target) const = 0;
	virtual std::vector<int> SentPlayers(int viewer) const = 0;
	// The game's full flash of slot whose hold the library counts.
	virtual bool FullFlash(int slot, float holdSeconds) = 0;

	// A variable of the engine's table that must equal 0, and the frames
	// of one pass over the table with its answers.
	virtual const char* CheckedVariable() const = 0;
	virtual int PassFrames() const = 0;
	virtual void SetAnswer(int slot, const char* name, const char* value) = 0;
	// The chat lines as players see them.
	virtual std::vector<std::string> ChatSeen() const = 0;
	// The engine's own form of the message that showed text in chat.
	virtual void ExpectChatMessage(const std::string& text) const = 0;
	virtual std::vector<AdminKick> KicksDone() const = 0;
	// Lines the engine ran from its command buffer.
	virtual std::vector<AdminCommand> BufferLines() const = 0;
	// The first words of the engine's kick line for a user id.
	virtual std::vector<std::string> KickWords(int userId) const = 0;
	virtual bool Connected(int slot) const = 0;
	virtual void SetServerVar(const char* name, const char* value) = 0;
	virtual const char* ServerVar(const char* name) const = 0;
	virtual void Console(const char* line) = 0;
	virtual std::string ConsoleSoFar() const = 0;
	virtual std::vector<std::string> ExecutedFirstWords() const = 0;
	// The start of the reply to "vorlin version" and the first line of
	// "vrl_listcvars".
	virtual const char* VersionReply() const = 0;
	virtual const char* FirstListedCvar() const = 0;

protected:
	~IAdminServer() {}
};

// The pair memory of the wall check is swept within six frames.
enum
{
	ADMIN_SWEEP_FRAMES = 8,
};

// Viewer and target on either side of a wall: withheld both ways for two
// sweeps, and sent again once the target is out of cover. A command may
// run first; the target is an enemy unless teammate.
void CheckWall(IAdminServer& server, const char* command, bool teammate, bool withheld);
// A full flash: the viewer gets nobody but himself until the hold ends,
// while the others see everybody; a command may run first.
void CheckFlash(IAdminServer& server, const char* command, bool withheld);
// Names and answers come from clients: the chat shows them as they are.
void CheckAnnouncedLiterally(IAdminServer& server);
// A forbidden answer becomes one kick command of the player, whatever it
// holds and wherever the 128-byte cut falls.
void CheckKickIsOneCommand(IAdminServer& server);
void CheckRconLock(IAdminServer& server);
void CheckConsoleSwitches(IAdminServer& server);

#endif
