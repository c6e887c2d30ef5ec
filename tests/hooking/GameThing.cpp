/*
 * Methods of a small virtual class append a line to one shared log and return values computed from
 * the object's id or the arguments, so a reader of the log can tell which originals ran, in what
 * order and on which object. The log lives for the whole process and nothing here empties it.
 */
#include "GameThing.h"

#include <new>

std::vector<std::string>& GameLog()
{
	static std::vector<std::string> s_Log;
	return s_Log;
}

static void Note(const CGameThing* thing, const std::string& what)
{
	GameLog().push_back(what + "@" + std::to_string(thing->m_iId));
}

CGameThing::~CGameThing() {}

int CGameThing::Value()
{
	Note(this, "value");
	return 100 + m_iId;
}

void CGameThing::Disconnect(int client)
{
	Note(this, "disconnect " + std::to_string(client));
}

void CGameThing::PutInServer(int client, const char* name)
{
	Note(this, "put " + std::to_string(client) + " " + name);
}

int CGameThing::Sum(int a, int b)
{
	Note(this, "sum");
	return a + b;
}

void CGameThing::Command(const CArgs& args)
{
	Note(this, std::string("command ") + args.m_szLine);
}

float CGameThing::Scale(float f)
{
	Note(this, "scale");
	return f * 2.0f;
}

CGameThing* NewGameThing(int id)
{
	CGameThing* thing = new CGameThing();
	thing->m_iId = id;
	return thing;
}

// Placement new allocates nothing: the storage must be large enough and aligned for a CGameThing,
// and the object must not be passed to delete.
CGameThing* BuildGameThing(void* storage, int id)
{
	CGameThing* thing = new (storage) CGameThing();
	thing->m_iId = id;
	return thing;
}
