#ifndef VRL_TESTS_GAMETHING_H
#define VRL_TESTS_GAMETHING_H

// A stand-in game class with a vtable shaped like the engine's: the
// destructor in slots 0 and 1, then the methods the tests hook. The objects
// are made in another file, so the compiler cannot call around the vtable.

#include <string>
#include <vector>

struct CArgs
{
	int m_iArgc;
	char m_szLine[32];
};

class CGameThing
{
public:
	virtual ~CGameThing();
	virtual int Value();                                // 2
	virtual void Disconnect(int client);                // 3
	virtual void PutInServer(int client, const char* name); // 4
	virtual int Sum(int a, int b);                      // 5
	virtual void Command(const CArgs& args);            // 6
	virtual float Scale(float f);                       // 7

	int m_iId;
};

enum
{
	SLOT_VALUE = 2,
	SLOT_DISCONNECT = 3,
	SLOT_PUTIN = 4,
	SLOT_SUM = 5,
	SLOT_COMMAND = 6,
	SLOT_SCALE = 7,
	GAMETHING_SLOTS = 8,
};

CGameThing* NewGameThing(int id);
// Builds one in the given storage, as a game reuses an entity slot.
CGameThing* BuildGameThing(void* storage, int id);

// What the originals did, in order: "put 3 bob@1" (method, arguments, object id).
std::vector<std::string>& GameLog();

#endif
