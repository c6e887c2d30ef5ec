// Clients: connecting, entering, leaving, their commands, their answers to
// cvar queries and the updates the engine builds for them.

#include "GoldSrcSim.h"
#include "SimEngine.h"

#include <stdio.h>
#include <string.h>

namespace
{
// Sent by EngQueryCvar as the value of a variable missing from the client's map; a variable set to
// an empty string is answered with that empty string instead.
const char BAD_CVAR_REQUEST[] = "Bad CVAR request";

// Cuts text to size - 1 characters and terminates it; null becomes an empty string.
void CopyText(char* dest, size_t size, const char* text)
{
	snprintf(dest, size, "%s", text ? text : "");
}
} // namespace

// Slots count from 1, so entry 0 of m_Clients is never handed out. Any slot outside the vector
// gives null, which lets callers pass unchecked numbers.
CGoldSrcSim::Client* CGoldSrcSim::ClientAt(int slot)
{
	if (slot < 1 || slot >= static_cast<int>(m_Clients.size()))
		return nullptr;
	return &m_Clients[slot];
}

const CGoldSrcSim::Client* CGoldSrcSim::ClientAt(int slot) const
{
	if (slot < 1 || slot >= static_cast<int>(m_Clients.size()))
		return nullptr;
	return &m_Clients[slot];
}

bool CGoldSrcSim::IsConnected(int slot) const
{
	const Client* client = ClientAt(slot);
	return client && client->bConnected;
}

bool CGoldSrcSim::IsInGame(int slot) const
{
	const Client* client = ClientAt(slot);
	return client && client->bConnected && client->bInGame;
}

int CGoldSrcSim::GetUserId(int slot) const
{
	const Client* client = ClientAt(slot);
	return client && client->bConnected ? client->iUserId : -1;
}

// Returns 0 when nobody matches, which is no valid slot. The bConnected test matters because
// DropClient leaves the old iUserId in place.
int CGoldSrcSim::FindSlotByUserId(int userId) const
{
	for (int slot = 1; slot < static_cast<int>(m_Clients.size()); slot++)
		if (m_Clients[slot].bConnected && m_Clients[slot].iUserId == userId)
			return slot;
	return 0;
}

bool CGoldSrcSim::IsFakeClient(int slot) const
{
	const Client* client = ClientAt(slot);
	return client && client->bConnected && client->bFake;
}

// A fresh client in the slot and a fresh "player" edict for it, as the
// engine sets both up before the game hears of the client.
void CGoldSrcSim::PrepareClient(int slot, const char* name, const char* authId)
{
	Client* client = ClientAt(slot);
	// Copying the defaults and swapping them in replaces whatever the slot held before. Defaults
	// changed later do not reach this client.
	std::map<std::string, std::string> cvars = m_DefaultClientCvars;
	client->Cvars.swap(cvars);
	CopyText(client->szName, sizeof(client->szName), name);
	CopyText(client->szAuthId, sizeof(client->szAuthId), authId);
	// Kept apart from szAuthId, where null has become an empty string; EngAuthId needs the
	// difference to return null for such a client.
	client->bNoAuthId = authId == nullptr;
	client->bFake = authId && strcmp(authId, "BOT") == 0;
	snprintf(client->szInfo, sizeof(client->szInfo), "\\name\\%s", client->szName);
	// Taken even if the game then refuses the client, so no two attempts share an id.
	// DeliverAnswers relies on this to tell connections of one slot apart.
	client->iUserId = m_iNextUserId++;
	client->iPing = 0;
	// Zero means no delay of his own: EngQueryCvar then uses m_Config.iCvarAnswerDelay.
	client->iAnswerDelay = 0;
	client->bInGame = false;

	edict_t* edict = EdictAt(slot);
	// The serial number is carried over the memset and raised by one, so a reference that stored
	// the old number no longer matches this edict. FreePrivate has to run before the memset, which
	// wipes the private data pointer along with the rest and also sets free to 0.
	int serial = edict->serialnumber;
	FreePrivate(slot, false);
	memset(edict, 0, sizeof(*edict));
	edict->serialnumber = serial + 1;
	if (!m_iPlayerClass)
		m_iPlayerClass = AllocString("player");
	edict->v.classname = m_iPlayerClass;
	WriteNetName(slot);
	edict->v.pContainingEntity = edict;
	const float mins[3] = { -16.0f, -16.0f, -36.0f };
	const float maxs[3] = { 16.0f, 16.0f, 36.0f };
	memcpy(edict->v.mins, mins, sizeof(mins));
	memcpy(edict->v.maxs, maxs, sizeof(maxs));
	edict->v.view_ofs[2] = 17.0f;
	edict->v.solid = SOLID_SLIDEBOX;
	edict->v.deadflag = DEAD_NO;
	edict->v.health = 100.0f;
	if (client->bFake)
		edict->v.flags = FL_FAKECLIENT | FL_CLIENT;
}

// Slot 0 asks for the first free slot. Returns the slot used, or 0 if no library is loaded, the
// slot is bad or taken, the server is full or the game refuses.
int CGoldSrcSim::ConnectClient(const char* name, const char* authId, int slot, bool enter)
{
	if (!m_pLibrary)
		return 0;
	if (slot == 0)
	{
		for (int i = 1; i <= m_Config.iMaxClients; i++)
			if (!m_Clients[i].bConnected)
			{
				slot = i;
				break;
			}
		if (slot == 0)
			return 0;
	}
	Client* client = ClientAt(slot);
	if (!client || client->bConnected)
		return 0;
	// bConnected stays false until the game accepts, so during pfnClientConnect the slot still
	// counts as empty: EngUserId, for one, gives -1 for it.
	PrepareClient(slot, name, authId);
	edict_t* edict = EdictAt(slot);

	char address[32];
	snprintf(address, sizeof(address), "10.0.0.%d:27005", slot);
	char reject[128] = "";
	bool accepted = true;
	if (m_Dll.pfnClientConnect)
	{
		// The block ends the CSimGameCall as soon as the game returns, so the code after it runs
		// outside the game call. The other calls into the game are scoped likewise.
		CSimGameCall call(m_pWatch);
		accepted = m_Dll.pfnClientConnect(edict, client->szName, address, reject) != 0;
	}
	if (!accepted)
	{
		Print(std::string("Client refused: ") + reject + "\n");
		// PrepareClient left the edict in use. Freeing it, with bConnected still false, makes the
		// slot available to the next client.
		edict->free = 1;
		return 0;
	}
	// Has to come before SyncPlayerBox, which gives no active box to a slot that is not connected.
	client->bConnected = true;
	CallEntityExport("player", edict);
	SyncPlayerBox(slot);
	if (enter)
		EnterClient(slot);
	return slot;
}

// As the engine's pfnCreateFakeClient: the client is connected and in the
// game at once, and the game is told nothing; whoever asked for it calls the
// game's connect and put-in-server functions.
edict_t* CGoldSrcSim::EngCreateFakeClient(const char* name)
{
	int slot = 0;
	// AddGameBot may have asked for a certain slot. If it is free it wins; otherwise slot stays 0
	// and the loop below takes the first free one.
	if (m_iGameBotSlot >= 1 && m_iGameBotSlot <= m_Config.iMaxClients && !m_Clients[m_iGameBotSlot].bConnected)
		slot = m_iGameBotSlot;
	for (int i = 1; slot == 0 && i <= m_Config.iMaxClients; i++)
		if (!m_Clients[i].bConnected)
			slot = i;
	if (slot == 0)
		return nullptr;
	PrepareClient(slot, name, "BOT");
	Client* client = ClientAt(slot);
	client->bConnected = true;
	client->bInGame = true;
	SyncPlayerBox(slot);
	return EdictAt(slot);
}

// The wanted slot reaches EngCreateFakeClient through m_iGameBotSlot, which is set only while
// pfnAddBot runs, so fake clients created at other times are placed freely. Slot 0 leaves the
// choice open; with a slot given, a bot reported in another one counts as failure and returns 0.
int CGoldSrcSim::AddGameBot(const char* name, int slot)
{
	if (!m_pLibrary || !HasStandin())
		return 0;
	if (slot != 0 && (slot < 1 || slot > m_Config.iMaxClients || m_Clients[slot].bConnected))
		return 0;
	m_iGameBotSlot = slot;
	int index;
	{
		CSimGameCall call(m_pWatch);
		index = m_Standin.pfnAddBot(name ? name : "");
	}
	m_iGameBotSlot = 0;
	if (index < 1 || (slot != 0 && index != slot))
		return 0;
	return index;
}

bool CGoldSrcSim::EnterClient(int slot)
{
	Client* client = ClientAt(slot);
	if (!client || !client->bConnected)
		return false;
	if (m_Dll.pfnClientPutInServer)
	{
		CSimGameCall call(m_pWatch);
		m_Dll.pfnClientPutInServer(EdictAt(slot));
	}
	else
		ErrorOnce("game table has no pfnClientPutInServer");
	// Set after the game call, so IsInGame is still false while pfnClientPutInServer runs. A game
	// without that function still gets the client marked as in the game.
	client->bInGame = true;
	return true;
}

// A map change: the client connects again, as on his first connection but
// with his user id and his variables, and is put in at once if he was in
// the game. Refused, he is dropped without the game hearing more.
void CGoldSrcSim::ActivateClient(int slot)
{
	Client* client = ClientAt(slot);
	edict_t* edict = EdictAt(slot);
	// Remembered and cleared before the connect call. If the game refuses, DropClient finds
	// bInGame false and makes no disconnect call for a human client; a fake client still gets one,
	// since DropClient also looks at bFake. PrepareClient is not run here, which is why user id
	// and variables survive.
	bool wasInGame = client->bInGame;
	client->bInGame = false;
	char reject[128] = "";
	char address[32];
	snprintf(address, sizeof(address), "10.0.0.%d:27005", slot);
	bool accepted = true;
	if (m_Dll.pfnClientConnect)
	{
		CSimGameCall call(m_pWatch);
		accepted = m_Dll.pfnClientConnect(edict, client->szName, address, reject) != 0;
	}
	if (!accepted)
	{
		Print(std::string("Client refused: ") + reject + "\n");
		DropClient(slot);
		return;
	}
	CallEntityExport("player", edict);
	SyncPlayerBox(slot);
	if (wasInGame)
		EnterClient(slot);
}

bool CGoldSrcSim::DisconnectClient(int slot)
{
	if (!IsConnected(slot))
		return false;
	DropClient(slot);
	return true;
}

void CGoldSrcSim::DropClient(int slot)
{
	Client* client = ClientAt(slot);
	edict_t* edict = EdictAt(slot);
	// The engine tells the game only of a client it put in; a fake client
	// counts as put in from its creation on.
	bool spawned = client->bInGame || client->bFake;
	if (spawned && m_Dll.pfnClientDisconnect)
	{
		CSimGameCall call(m_pWatch);
		m_Dll.pfnClientDisconnect(edict);
	}
	else if (spawned)
		ErrorOnce("game table has no pfnClientDisconnect");
	// Cleared only after pfnClientDisconnect, so the game can still ask for the leaving client's
	// user id and auth id. SyncPlayerBox below then sees a disconnected slot and switches the box
	// off.
	client->bConnected = false;
	client->bInGame = false;
	client->bFake = false;
	client->Cvars.clear();
	SyncPlayerBox(slot);
	FreePrivate(slot, true);
	edict->free = 1;
}

void CGoldSrcSim::SetPing(int slot, int ping)
{
	Client* client = ClientAt(slot);
	if (client)
		client->iPing = ping;
}

void CGoldSrcSim::WriteNetName(int slot)
{
	// As the engine has it: one name buffer per client slot in the string
	// base, written in place, so a name pointer kept from netname shows the
	// name the client has now.
	Client* client = ClientAt(slot);
	// The spaces reserve room for the longest name szName can hold: with a 32-byte szName, 31
	// spaces and the terminator. That makes the in-place copy below fit for any later name. The
	// buffer is allocated once and kept when the slot changes hands.
	if (!client->iNameString)
		client->iNameString = AllocString(std::string(sizeof(client->szName) - 1, ' ').c_str());
	if (client->iNameString)
		memcpy(m_pStrings + client->iNameString, client->szName, strlen(client->szName) + 1);
	EdictAt(slot)->v.netname = client->iNameString;
}

void CGoldSrcSim::RenameClient(int slot, const char* name)
{
	Client* client = ClientAt(slot);
	if (!client || !client->bConnected)
		return;
	CopyText(client->szName, sizeof(client->szName), name);
	// Rebuilds the whole info string, so only the name key is left in it. Both this and netname
	// hold the new name before the game is told.
	snprintf(client->szInfo, sizeof(client->szInfo), "\\name\\%s", client->szName);
	edict_t* edict = EdictAt(slot);
	WriteNetName(slot);
	if (m_Dll.pfnClientUserInfoChanged)
	{
		CSimGameCall call(m_pWatch);
		m_Dll.pfnClientUserInfoChanged(edict, client->szInfo);
	}
}

// Works for any edict, but only client slots have a box to move along.
void CGoldSrcSim::SetOrigin(int index, float x, float y, float z)
{
	edict_t* edict = EdictAt(index);
	if (!edict)
		return;
	edict->v.origin[0] = x;
	edict->v.origin[1] = y;
	edict->v.origin[2] = z;
	if (index >= 1 && index <= m_Config.iMaxClients)
		SyncPlayerBox(index);
}

bool CGoldSrcSim::SetDeadFlag(int slot, int deadflag)
{
	if (!IsConnected(slot))
		return false;
	EdictAt(slot)->v.deadflag = deadflag;
	return true;
}

// SOLID_NOT switches the player's box off and any other value switches it on, hence the sync. Dead
// flag and spectator flag play no part in the box, so their setters need none.
bool CGoldSrcSim::SetSolid(int slot, int solid)
{
	if (!IsConnected(slot))
		return false;
	EdictAt(slot)->v.solid = solid;
	SyncPlayerBox(slot);
	return true;
}

bool CGoldSrcSim::SetSpectator(int slot, bool spectator)
{
	if (!IsConnected(slot))
		return false;
	entvars_t& v = EdictAt(slot)->v;
	v.flags = spectator ? (v.flags | FL_SPECTATOR) : (v.flags & ~FL_SPECTATOR);
	return true;
}

bool CGoldSrcSim::SetWatchedPlayer(int slot, int watched)
{
	if (!IsConnected(slot))
		return false;
	EdictAt(slot)->v.iuser2 = watched;
	return true;
}

// A player's body is a monster box that follows the entity.
void CGoldSrcSim::SyncPlayerBox(int slot)
{
	Client* client = ClientAt(slot);
	if (!client)
		return;
	const entvars_t& v = EdictAt(slot)->v;
	bool active = client->bConnected && v.solid != SOLID_NOT;
	// The box is created the first time the slot needs one and then kept for good. Later changes
	// only move it or switch bActive, so a returning client reuses it.
	if (client->iBox == SIM_NO_BOX)
	{
		if (!active)
			return;
		const float zero[3] = { 0.0f, 0.0f, 0.0f };
		// Zero bounds are placeholders; SetBox below gives the real ones.
		client->iBox = m_World.AddBox(zero, zero, "player", true, EdictAt(slot));
		if (client->iBox == SIM_NO_BOX)
		{
			ErrorOnce("world full");
			return;
		}
	}
	SimBox* box = m_World.GetBox(client->iBox);
	float mins[3], maxs[3];
	for (int k = 0; k < 3; k++)
	{
		// Entity bounds are relative to the origin, world bounds absolute: at origin z 100 a
		// standing player's -36 and 36 become 64 and 136.
		mins[k] = v.origin[k] + v.mins[k];
		maxs[k] = v.origin[k] + v.maxs[k];
	}
	m_World.SetBox(client->iBox, mins, maxs);
	box->bActive = active;
}

void CGoldSrcSim::ClientCommand(int slot, const char* line)
{
	std::vector<std::string> words;
	std::string args;
	Tokenize(line ? line : "", &words, &args);
	RunClientCommand(slot, words, args);
}

// Skips Tokenize, so a word may contain spaces. The words "say" and "hello all" give the argument
// string "hello all", and EngCmdArgv(1) returns it as one word.
void CGoldSrcSim::ClientCommandWords(int slot, const std::vector<std::string>& words)
{
	std::string args;
	for (size_t i = 1; i < words.size(); i++)
	{
		if (i > 1)
			args += ' ';
		args += words[i];
	}
	RunClientCommand(slot, words, args);
}

// The words are readable through pfnCmd_* while the game handles them.
void CGoldSrcSim::RunClientCommand(int slot, const std::vector<std::string>& words, const std::string& args)
{
	if (words.empty())
		return;
	edict_t* edict = EdictAt(slot);
	if (!edict || slot < 1 || slot > m_Config.iMaxClients)
	{
		ErrorOnce("ClientCommand for a slot outside the clients");
		return;
	}
	// Saved and restored so that a command run from inside the game's handler does not destroy the
	// words of the outer one.
	CmdState saved = m_Cmd;
	m_Cmd.Words = words;
	m_Cmd.strArgs = args;
	if (m_Dll.pfnClientCommand)
	{
		CSimGameCall call(m_pWatch);
		m_Dll.pfnClientCommand(edict);
	}
	m_Cmd = saved;
}

// An index out of range gives an empty string, not null. The pointer belongs to m_Cmd and holds
// only until RunClientCommand replaces or restores the words.
const char* CGoldSrcSim::EngCmdArgv(int i) const
{
	if (i < 0 || i >= static_cast<int>(m_Cmd.Words.size()))
		return "";
	return m_Cmd.Words[i].c_str();
}

void CGoldSrcSim::SetClientCvar(int slot, const char* name, const char* value)
{
	Client* client = ClientAt(slot);
	if (client && name)
		client->Cvars[name] = value ? value : "";
}

// Afterwards a query for the variable is answered with BAD_CVAR_REQUEST.
void CGoldSrcSim::RemoveClientCvar(int slot, const char* name)
{
	Client* client = ClientAt(slot);
	if (client && name)
		client->Cvars.erase(name);
}

void CGoldSrcSim::SetDefaultClientCvar(const char* name, const char* value)
{
	if (name)
		m_DefaultClientCvars[name] = value ? value : "";
}

// Negative frames mean the client never answers, 0 returns him to the configured delay, and a
// positive number is his own. A new connection resets it to 0.
void CGoldSrcSim::SetClientAnswerDelay(int slot, int frames)
{
	if (IsConnected(slot))
		m_Clients[slot].iAnswerDelay = frames < 0 ? SIM_NEVER_ANSWERS : frames;
}

// Queues an answer that no query asked for. It is due on the next frame, goes out through the
// callback with a request id, and is lost if the client leaves first.
void CGoldSrcSim::InjectCvarAnswer(int slot, int requestId, const char* name, const char* value)
{
	if (!IsConnected(slot))
		return;
	m_PendingAnswers.push_back({ m_iFrame + 1, slot, m_Clients[slot].iUserId, requestId, name ? name : "", value ? value : "", true });
}

// A client answers on a later frame, "Bad CVAR request" for a variable it
// lacks. The engine writes the query into the client's channel without
// asking whether it has one: a fake client has none, and the server stops.
void CGoldSrcSim::EngQueryCvar(const edict_t* edict, const char* name, int requestId, bool withId)
{
	const char* entry = withId ? "pfnQueryClientCvarValue2" : "pfnQueryClientCvarValue";
	int slot = IndexOf(edict);
	std::string cvarName = name ? name : "";
	// Recorded before any check, so queries that fail or are never answered appear in the list
	// too.
	m_CvarQueries.push_back({ m_iFrame, slot, requestId, cvarName });
	if (!IsConnected(slot))
	{
		// Adding 3 skips "pfn", so the message starts with "QueryClientCvarValue".
		Print(std::string(entry + 3) + ": not a client\n");
		return;
	}
	const Client& client = m_Clients[slot];
	if (client.bFake)
	{
		Error(std::string(entry) + " for " + cvarName + " to fake client " + std::to_string(slot) +
			": SZ_GetSpace: tried to write to an uninitialized sizebuf_t");
		return;
	}
	auto found = client.Cvars.find(cvarName);
	if (client.iAnswerDelay == SIM_NEVER_ANSWERS)
		return;
	// The value is fixed at query time; changing the variable while the answer waits does not
	// alter it. Asked on frame 100 with a delay of 3, it falls due on frame 103.
	std::string value = found != client.Cvars.end() ? found->second : std::string(BAD_CVAR_REQUEST);
	int delay = client.iAnswerDelay > 0 ? client.iAnswerDelay : m_Config.iCvarAnswerDelay;
	m_PendingAnswers.push_back({ m_iFrame + delay, slot, client.iUserId, requestId, cvarName, value, withId });
}

void CGoldSrcSim::DeliverAnswers()
{
	std::vector<PendingAnswer> due;
	std::vector<PendingAnswer> later;
	for (PendingAnswer& answer : m_PendingAnswers)
		(answer.iDueFrame <= m_iFrame ? due : later).push_back(answer);
	// The due answers are taken out before the game is called, because its handlers may query
	// again and push into m_PendingAnswers. Such new answers wait for a later call of this method,
	// even with a delay of 0.
	m_PendingAnswers.swap(later);
	for (const PendingAnswer& answer : due)
	{
		// An answer from an earlier connection of the slot is lost with it.
		if (!IsConnected(answer.iSlot) || m_Clients[answer.iSlot].iUserId != answer.iUserId)
			continue;
		// Recorded even if the game lacks the matching callback. The two callbacks do not stand in
		// for each other: only pfnCvarValue2 passes on the request id and name.
		m_CvarAnswers.push_back({ m_iFrame, answer.iSlot, answer.iRequestId, answer.strName, answer.strValue });
		edict_t* edict = EdictAt(answer.iSlot);
		CSimGameCall call(m_pWatch);
		if (answer.bWithId && m_NewDll.pfnCvarValue2)
			m_NewDll.pfnCvarValue2(edict, answer.iRequestId, answer.strName.c_str(), answer.strValue.c_str());
		else if (!answer.bWithId && m_NewDll.pfnCvarValue)
			m_NewDll.pfnCvarValue(edict, answer.strValue.c_str());
	}
}

void CGoldSrcSim::SendClientUpdates()
{
	unsigned char visibility[512];
	// All bits set marks everything as visible, so no entity is withheld on account of the
	// visibility data.
	memset(visibility, 0xff, sizeof(visibility));
	std::vector<SimPackRecord> records;
	for (int viewer = 1; viewer <= m_Config.iMaxClients; viewer++)
	{
		if (!IsInGame(viewer))
			continue;
		if (!m_Config.bPackForBots && m_Clients[viewer].bFake)
			continue;
		// Each viewer gets a record even if nothing is sent to him, so the lookups below find an
		// empty list and not an older frame's.
		SimPackRecord record;
		record.iFrame = m_iFrame;
		record.iViewer = viewer;
		records.push_back(record);
	}
	// Both branches cover the same pairs and differ only in call order. For viewers 1 and 2, by
	// entity the game sees entity 1 for both viewers before entity 2; otherwise viewer 1 gets all
	// entities first. Entity 0 is skipped either way.
	if (m_Config.bUpdatesByEntity)
	{
		for (int e = 1; e < m_iEdictCount; e++)
			for (SimPackRecord& record : records)
				PackOne(record, e, visibility);
	}
	else
	{
		for (SimPackRecord& record : records)
			for (int e = 1; e < m_iEdictCount; e++)
				PackOne(record, e, visibility);
	}
	// Stored only when all calls are done, so a lookup made during packing still sees the previous
	// records.
	m_Packs.insert(m_Packs.end(), records.begin(), records.end());
}

void CGoldSrcSim::PackOne(SimPackRecord& record, int e, const unsigned char* visibility)
{
	edict_t* ent = EdictAt(e);
	bool player = e <= m_Config.iMaxClients;
	// Client slots are judged by IsInGame, other edicts by their free flag. Skipped ones appear in
	// no list, not even among the withheld players.
	if (player ? !IsInGame(e) : ent->free != 0)
		return;
	entity_state_t state;
	memset(&state, 0, sizeof(state));
	// Stays 1 without pfnAddToFullPack, so everything then counts as sent. Only the game's return
	// value is used; the filled state is thrown away.
	int sent = 1;
	if (m_Dll.pfnAddToFullPack)
	{
		{
			CSimGameCall call(m_pWatch);
			sent = m_Dll.pfnAddToFullPack(&state, e, ent, EdictAt(record.iViewer), 0, player ? 1 : 0,
				const_cast<unsigned char*>(visibility));
		}
		if (m_bDigest)
			m_Digest.AddAnswer(m_iFrame, record.iViewer, e, sent);
		if (m_pWatch)
			m_pWatch->OnPacked(e, record.iViewer, sent);
	}
	else
		ErrorOnce("game table has no pfnAddToFullPack");
	if (sent)
		record.SentEntities.push_back(e);
	if (player)
		(sent ? record.SentPlayers : record.WithheldPlayers).push_back(e);
}

// Searches from the newest record back; a viewer who never had one gives an empty list.
std::vector<int> CGoldSrcSim::LastSentPlayers(int viewer) const
{
	for (auto it = m_Packs.rbegin(); it != m_Packs.rend(); ++it)
		if (it->iViewer == viewer)
			return it->SentPlayers;
	return std::vector<int>();
}

// The viewer's newest record decides, whatever frame it comes from. No record means false.
bool CGoldSrcSim::WasSentLastFrame(int viewer, int target) const
{
	for (auto it = m_Packs.rbegin(); it != m_Packs.rend(); ++it)
		if (it->iViewer == viewer)
		{
			for (int e : it->SentEntities)
				if (e == target)
					return true;
			return false;
		}
	return false;
}

void CGoldSrcSim::EngGetPlayerStats(const edict_t* edict, int* ping, int* loss)
{
	int slot = IndexOf(edict);
	if (ping)
		*ping = IsConnected(slot) ? m_Clients[slot].iPing : 0;
	if (loss)
		*loss = 0;
}

int CGoldSrcSim::EngUserId(edict_t* edict)
{
	int slot = IndexOf(edict);
	return IsConnected(slot) ? m_Clients[slot].iUserId : -1;
}

// Three outcomes: an empty string for a slot without a client, null for a client connected with a
// null auth id, otherwise the stored text.
const char* CGoldSrcSim::EngAuthId(edict_t* edict)
{
	int slot = IndexOf(edict);
	if (!IsConnected(slot))
		return "";
	return m_Clients[slot].bNoAuthId ? nullptr : m_Clients[slot].szAuthId;
}

void CGoldSrcSim::EngClientPrintf(edict_t* edict, int type, const char* text)
{
	int slot = IndexOf(edict);
	if (!IsConnected(slot))
		ErrorOnce("pfnClientPrintf to a non-client");
	// Recorded even after the error above, with whatever index the edict has.
	m_ClientPrints.push_back({ m_iFrame, slot, type, text ? text : "" });
}
