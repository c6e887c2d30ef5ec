// The scenario format: one directive per line. Static directives describe
// the server, the map and the clients; actions happen at a frame ("at N",
// else during the set-up); expectations name a frame or a range.

#include "ScenarioParser.h"
#include "ScenarioWords.h"

#include "SimWorld.h"
#include "engine_api.h"

#include <algorithm>
#include <sstream>

#include <errno.h>
#include <stdio.h>
#include <string.h>

namespace
{
// The carriage return is cut only at the end, where std::getline leaves it in files with CRLF line
// ends. For a line of just "\r", first is 0 and last is npos, so the length wraps round to 0 and
// the result is empty.
std::string Trimmed(const std::string& text)
{
	size_t first = text.find_first_not_of(" \t");
	size_t last = text.find_last_not_of(" \t\r");
	return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
}

// The longest hold a screen fade carries: a 16-bit count of 1/4096 s.
const float MAX_FLASH_SECONDS = 65535.0f / 4096.0f;
// Names as the engine keeps them: a client's in 32 bytes, a map's in 64.
const size_t MAX_NAME = 31;
// Both limits are one below the sizes above, leaving a byte for the terminating zero.
const size_t MAX_MAP_NAME = 63;

// "N" frames (1 and more) or "never".
void ReadAnswerDelay(CWordReader& in, int* delay)
{
	if (in.Accept("never"))
		*delay = SCENARIO_NEVER;
	else
		in.Int(delay, "answer delay (frames, or never)", 1, SCENARIO_MAX_ANSWER_DELAY);
}

// One part of a state action given once.
void SetStatePart(CWordReader& in, int* part, int value, const std::string& word)
{
	// SCENARIO_KEEP marks a part not yet given, so "dead alive" fails at "alive" instead of
	// letting the last word win.
	if (*part != SCENARIO_KEEP)
		in.Fail("\"" + word + "\" says again what an earlier word said");
	else
		*part = value;
}

// The actions by their verbs, in the order the messages list them.
struct ActionVerb
{
	const char* pszVerb;
	ScenarioAction::Kind eKind;
	// When set, ParseAction() reads the name before the verb's own arguments and queues it for
	// Resolve().
	bool bNeedsClient;          // a client's name follows the verb
	bool bAllowsAll;            // "all" may stand for the client
};
// Two verbs may share a kind: "setcvar" and "interp" both give SETCVAR, and ParseAction() tells
// them apart by the verb. A new verb needs a row here and, if it has arguments, a case there.
const ActionVerb s_ActionVerbs[] = {
	{ "join", ScenarioAction::JOIN, true, false },
	{ "leave", ScenarioAction::LEAVE, true, false },
	{ "place", ScenarioAction::PLACE, true, false },
	{ "walk", ScenarioAction::WALK, true, false },
	{ "stop", ScenarioAction::STOP, true, false },
	{ "flash", ScenarioAction::FLASH, true, true },
	{ "console", ScenarioAction::CONSOLE, false, false },
	{ "command", ScenarioAction::COMMAND, true, false },
	{ "ping", ScenarioAction::PING, true, false },
	{ "team", ScenarioAction::TEAM, true, false },
	{ "setcvar", ScenarioAction::SETCVAR, true, false },
	{ "interp", ScenarioAction::SETCVAR, true, false },
	{ "map", ScenarioAction::MAP, false, false },
	{ "rename", ScenarioAction::RENAME, true, false },
	{ "state", ScenarioAction::STATE, true, false },
	{ "answerdelay", ScenarioAction::ANSWERDELAY, true, false },
};

const ActionVerb* FindActionVerb(const std::string& verb)
{
	for (const ActionVerb& known : s_ActionVerbs)
		if (verb == known.pszVerb)
			return &known;
	return nullptr;
}

std::string ActionVerbList()
{
	std::string list;
	for (const ActionVerb& known : s_ActionVerbs)
		list += (list.empty() ? "" : ", ") + std::string(known.pszVerb);
	return list;
}

// Turns the lines of one scenario into the Scenario it was given, collecting errors instead of
// stopping at the first. ParseLine() takes the lines in order and Finish() runs once after them.
// Client names are only noted while parsing and become slot numbers in Finish(), so a line may
// name a client that is defined further down.
class CScenarioParser
{
public:
	CScenarioParser(const std::string& fileName, Scenario* scenario, std::vector<std::string>* errors)
		: m_strFile(fileName), m_pScenario(scenario), m_pErrors(errors), m_iServerLine(0)
	{
	}

	void ParseLine(int line, const std::string& text);
	void Finish();

private:
	void Error(int line, const std::string& message);
	void ParseServer(int line, CWordReader& in);
	void ParseCvar(CWordReader& in);
	void ParseBox(int line, CWordReader& in);
	void ParseClient(int line, CWordReader& in);
	bool ParseAction(int line, int frame, const std::string& verb, CWordReader& in);
	void ParseExpect(int line, CWordReader& in);
	bool ParseRange(const std::string& word, int* first, int* last);
	void Resolve();
	void CheckFrames();

	std::string m_strFile;
	// The scenario and the error list belong to the caller and must outlive the parser.
	Scenario* m_pScenario;
	std::vector<std::string>* m_pErrors;
	// Line of the "server" directive, 0 until one is seen; this works because lines are numbered
	// from 1.
	int m_iServerLine;
	// References are kept by position, filled once the vectors stop growing.
	struct PendingRef
	{
		int iLine;
		std::string strName;
		// Chooses the vector that iIndex points into: Actions if true, Expects if false.
		bool bAction;
		size_t iIndex;
		// Chooses the field: the watched client of an action or the target of an expectation,
		// instead of the acting client or the viewer.
		bool bTarget;
		bool bAllowAll;
		int iExcept = -1;    // an expectation's except list, else -1
	};
	std::vector<PendingRef> m_Refs;
};

void CScenarioParser::Error(int line, const std::string& message)
{
	m_pErrors->push_back(m_strFile + ":" + std::to_string(line) + ": " + message);
}

void CScenarioParser::ParseLine(int line, const std::string& text)
{
	// The directives leave their errors in the word reader, and this method adds the line number
	// and stores them, one for each line at most.
	std::vector<std::string> words;
	std::string error;
	if (!SplitScenarioLine(text, &words, &error))
	{
		Error(line, error);
		return;
	}
	if (words.empty())
		return;
	const std::string& directive = words[0];
	CWordReader in(words, 1, directive);
	if (directive == "server")
		ParseServer(line, in);
	else if (directive == "cvar")
		ParseCvar(in);
	else if (directive == "engine_table")
	{
		if (in.Int(&m_pScenario->Server.iEngineEntries, "the first missing entry", SCENARIO_MIN_ENGINE_ENTRIES, SCENARIO_ENGINE_ENTRIES))
			in.End();
	}
	else if (directive == "box")
		ParseBox(line, in);
	else if (directive == "client")
		ParseClient(line, in);
	else if (directive == "expect")
	{
		ParseExpect(line, in);
		// Safe to use back() only after success: ParseExpect() appends nothing when it fails, and
		// back() would then be an earlier expectation.
		if (!in.Failed())
			m_pScenario->Expects.back().strSource = Trimmed(text);
	}
	else if (directive == "at")
	{
		int frame = 0;
		std::string verb;
		// These two messages still come from the reader named "at", because no action is known
		// yet.
		if (!in.Int(&frame, "the frame", 0, SCENARIO_MAX_FRAMES) || !in.Word(&verb, "the action"))
		{
			Error(line, in.Error());
			return;
		}
		// The action's own messages name the action.
		CWordReader action(words, 3, verb);
		// The action's reader starts at word 3: in "at 5 walk Bob ...", words 0 to 2 are "at", the
		// frame and the verb. ParseAction() returns false only for an unknown verb; bad arguments
		// are found through action.Failed().
		if (!ParseAction(line, frame, verb, action))
			Error(line, "at: \"" + verb.substr(0, 40) + "\" is no action (" + ActionVerbList() + ")");
		else if (action.Failed())
			Error(line, action.Error());
		return;
	}
	else if (!ParseAction(line, 0, directive, in))
	{
		// Reached when the word is neither a static directive nor an action. An action written
		// without "at" has been accepted just before, with frame 0, the set-up.
		Error(line, "unknown directive \"" + directive.substr(0, 40) + "\"");
		return;
	}
	if (in.Failed())
		Error(line, in.Error());
}

void CScenarioParser::ParseServer(int line, CWordReader& in)
{
	if (m_iServerLine)
	{
		// A second "server" line is refused as a whole, so settings from two lines never mix.
		in.Fail("given twice (first at line " + std::to_string(m_iServerLine) + ")");
		return;
	}
	m_iServerLine = line;
	ScenarioServer& server = m_pScenario->Server;
	if (in.AtEnd())
		in.Fail("missing settings (slots, frametime, frames, answerdelay, map)");
	// Settings are pairs of key and value in free order. The loop also has to stop on a failure,
	// or it would go on reading after a bad value.
	while (!in.AtEnd() && !in.Failed())
	{
		std::string key;
		in.Word(&key, "setting");
		if (key == "slots")
			in.Int(&server.iSlots, "slots", 1, SCENARIO_MAX_SLOTS);
		else if (key == "frametime")
			in.Float(&server.flFrameTime, "frametime", 0.001f, 0.1f);
		else if (key == "frames")
			in.Int(&server.iFrames, "frames", 1, SCENARIO_MAX_FRAMES);
		else if (key == "answerdelay")
			in.Int(&server.iAnswerDelay, "answerdelay", 1, 1000);
		else if (key == "map")
			in.Word(&server.strMap, "map name");
		else
			in.Fail("unknown setting \"" + key + "\" (slots, frametime, frames, answerdelay, map)");
	}
}

void CScenarioParser::ParseCvar(CWordReader& in)
{
	ScenarioCvar cvar;
	if (in.Word(&cvar.strName, "the cvar name") && in.Word(&cvar.strValue, "the value") && in.End())
		m_pScenario->DefaultCvars.push_back(cvar);
}

void CScenarioParser::ParseBox(int line, CWordReader& in)
{
	ScenarioBox box;
	box.iLine = line;
	float a[3], b[3];
	if (!in.Word(&box.strClass, "the class name") || !in.Vector(a, "corner") || !in.Vector(b, "corner") || !in.End())
		return;
	// SIM_CLASS_SIZE is a buffer size with its terminating zero, so a name of exactly that length
	// is already too long.
	if (box.strClass.size() >= SIM_CLASS_SIZE)
	{
		in.Fail("class name \"" + box.strClass.substr(0, 40) + "\" is longer than " + std::to_string(SIM_CLASS_SIZE - 1) + " characters");
		return;
	}
	static const char s_Axes[3] = { 'x', 'y', 'z' };
	for (int k = 0; k < 3; k++)
	{
		// The corners may be given in any order: 10,0,0 and 0,5,8 become mins 0,0,0 and maxs
		// 10,5,8.
		box.vecMins[k] = std::min(a[k], b[k]);
		box.vecMaxs[k] = std::max(a[k], b[k]);
		if (box.vecMins[k] == box.vecMaxs[k])
		{
			in.Fail(std::string("the box has no thickness along ") + s_Axes[k]);
			return;
		}
	}
	m_pScenario->Boxes.push_back(box);
}

void CScenarioParser::ParseClient(int line, CWordReader& in)
{
	ScenarioClient client;
	client.iLine = line;
	if (!in.Word(&client.strName, "the client name"))
		return;
	if (client.strName.empty() || client.strName.size() > 31)
	{
		in.Fail("a name has 1 to 31 characters");
		return;
	}
	// "all" is reserved because Resolve() turns it into SCENARIO_ALL for the verbs that allow it,
	// and a client of that name could not be addressed there.
	if (client.strName == "all")
	{
		in.Fail("\"all\" is no client name (it stands for every client)");
		return;
	}
	// Names must be unique, since FindClient() returns the first match and a second client of the
	// same name could never be referred to.
	int known = m_pScenario->FindClient(client.strName);
	if (known >= 0)
	{
		in.Fail("a client named \"" + client.strName + "\" is already defined at line " + std::to_string(m_pScenario->Clients[known].iLine));
		return;
	}
	while (!in.AtEnd() && !in.Failed())
	{
		std::string key;
		in.Word(&key, "option");
		if (key == "team")
			in.Int(&client.iTeam, "team", 0, 100);
		else if (key == "ping")
			in.Int(&client.iPing, "ping", 0, 5000);
		else if (key == "interp")
		{
			// The client answers with the text as written.
			std::string text = in.Peek();
			// The number is read only for the check of its range. The word was copied before
			// Float() consumed it, so "0.10" is kept as "0.10" and not as 0.1.
			float interp = 0.0f;
			if (in.Float(&interp, "interp", 0.0f, 10.0f))
				client.strInterp = text;
		}
		else if (key == "auth")
			in.Word(&client.strAuthId, "the auth id");
		else if (key == "bot" || key == "gamebot")
		{
			// "auth", "bot", "gamebot" and "relay" all write strAuthId, so the last of them on the
			// line wins.
			client.strAuthId = "BOT";
			client.bGameBot = key == "gamebot";
		}
		else if (key == "relay")
			client.strAuthId = "HLTV";
		else if (key == "pos")
			in.Vector(client.vecStart, "pos");
		else if (key == "join")
			in.Int(&client.iJoinFrame, "join frame", 0, SCENARIO_MAX_FRAMES);
		else if (key == "answerdelay")
			ReadAnswerDelay(in, &client.iAnswerDelay);
		else if (key == "cvar")
		{
			ScenarioCvar cvar;
			if (in.Word(&cvar.strName, "the cvar name") && in.Word(&cvar.strValue, "the cvar value"))
				client.Cvars.push_back(cvar);
		}
		else
			in.Fail("unknown option \"" + key.substr(0, 40) + "\" (team, ping, interp, auth, bot, gamebot, relay, pos, join, answerdelay, cvar)");
	}
	// The order of the client lines matters: a client's position here, plus one, becomes its slot
	// in Resolve().
	if (!in.Failed())
		m_pScenario->Clients.push_back(client);
}

// Returns false only for an unknown verb, so the caller can word that message itself. Every other
// problem is left in the reader and the result is true. The action is appended only once the whole
// line is read.
bool CScenarioParser::ParseAction(int line, int frame, const std::string& verb, CWordReader& in)
{
	ScenarioAction action;
	action.iLine = line;
	action.iFrame = frame;
	std::string name;
	const ActionVerb* known = FindActionVerb(verb);
	if (!known)
		return false;
	action.eKind = known->eKind;
	const bool needsClient = known->bNeedsClient;
	const bool allowAll = known->bAllowsAll;

	if (needsClient && !in.Word(&name, "the client name"))
		return true;
	std::string watched;
	switch (action.eKind)
	{
	case ScenarioAction::MAP:
		if (!in.Word(&action.strText, "the map name"))
			break;
		// Frame 0 covers both "at 0 map" and a bare "map" line, so neither can change the map
		// during the set-up.
		if (frame < 1)
			in.Fail("a map change happens at a frame (at N map NAME, N from 1 on)");
		else if (action.strText.empty() || action.strText.size() > MAX_MAP_NAME)
			in.Fail("a map name has 1 to " + std::to_string(MAX_MAP_NAME) + " characters");
		break;
	case ScenarioAction::RENAME:
		if (in.Word(&action.strText, "the new name") && (action.strText.empty() || action.strText.size() > MAX_NAME))
			in.Fail("a name has 1 to " + std::to_string(MAX_NAME) + " characters");
		break;
	case ScenarioAction::STATE:
		if (in.AtEnd())
			in.Fail("missing the state (alive, dying, dead, solid, notsolid, spectator, player, watching NAME|nobody)");
		// Up to four independent parts may follow in any order: life, solidity, spectator and
		// watched client. "dead notsolid" sets two and leaves the others at SCENARIO_KEEP.
		while (!in.AtEnd() && !in.Failed())
		{
			std::string word;
			in.Word(&word, "the state");
			if (word == "alive" || word == "dying" || word == "dead")
				SetStatePart(in, &action.iDeadFlag, word == "alive" ? DEAD_NO : word == "dying" ? DEAD_DYING : DEAD_DEAD, word);
			else if (word == "solid" || word == "notsolid")
				SetStatePart(in, &action.iSolid, word == "solid" ? 1 : 0, word);
			else if (word == "spectator" || word == "player")
				SetStatePart(in, &action.iSpectator, word == "spectator" ? 1 : 0, word);
			else if (word == "watching")
			{
				if (!in.Word(&watched, "the watched client (or nobody)"))
					break;
				// The 0 records that the part was given; Resolve() replaces it with the slot of
				// the named client. For "nobody" the name is cleared below, no reference is queued
				// and the 0 stays.
				SetStatePart(in, &action.iWatched, 0, word);
				if (watched == "nobody")
					watched.clear();
			}
			else
				in.Fail("\"" + word.substr(0, 40) + "\" is no state (alive, dying, dead, solid, notsolid, spectator, player, watching NAME|nobody)");
		}
		break;
	case ScenarioAction::ANSWERDELAY:
		ReadAnswerDelay(in, &action.iValue);
		break;
	case ScenarioAction::PLACE:
		in.Vector(action.vec, "position");
		break;
	case ScenarioAction::WALK:
	{
		std::string mode;
		if (!in.Float(&action.flSpeed, "speed", 1.0f, 10000.0f) || !in.Word(&mode, "the mode (once, loop or bounce)"))
			break;
		if (mode == "once")
			action.eMode = WALK_ONCE;
		else if (mode == "loop")
			action.eMode = WALK_LOOP;
		else if (mode == "bounce")
			action.eMode = WALK_BOUNCE;
		else
		{
			in.Fail("mode \"" + mode.substr(0, 40) + "\" is not once, loop or bounce");
			break;
		}
		while (!in.AtEnd())
		{
			std::string word;
			in.Word(&word, "a point");
			ScenarioPoint point;
			// Each point is a single word, so its coordinates must be written without spaces.
			if (!ReadScenarioPoint(word, point.vec))
			{
				in.Fail("point \"" + word.substr(0, 40) + "\" is not x,y,z");
				break;
			}
			action.Points.push_back(point);
		}
		if (in.Failed())
			break;
		// A single point is enough for "once", but "loop" and "bounce" need a second one to have a
		// path to repeat.
		if (action.Points.empty())
			in.Fail("missing the points (x,y,z ...)");
		else if (action.eMode != WALK_ONCE && action.Points.size() < 2)
			in.Fail(mode + " needs at least two points");
		break;
	}
	case ScenarioAction::FLASH:
	{
		// Defaults for options left out. The hold has none and must be given, which hasHold
		// tracks.
		action.iValue = 255;
		action.flFade = 1.0f;
		bool hasHold = false;
		while (!in.AtEnd() && !in.Failed())
		{
			std::string key;
			in.Word(&key, "option");
			if (key == "hold")
				hasHold = in.Float(&action.flHold, "hold", 0.0f, MAX_FLASH_SECONDS);
			else if (key == "fade")
				in.Float(&action.flFade, "fade", 0.0f, MAX_FLASH_SECONDS);
			else if (key == "alpha")
				in.Int(&action.iValue, "alpha", 0, 255);
			else
				in.Fail("unknown option \"" + key.substr(0, 40) + "\" (hold, fade, alpha)");
		}
		// The missing hold is reported only if nothing failed before, so an unknown option keeps
		// its own message.
		if (!in.Failed() && !hasHold)
			in.Fail("missing hold SECONDS");
		break;
	}
	case ScenarioAction::CONSOLE:
		in.Word(&action.strText, "the console text");
		break;
	case ScenarioAction::COMMAND:
		in.Word(&action.strText, "the command line");
		break;
	case ScenarioAction::PING:
		in.Int(&action.iValue, "ping", 0, 5000);
		break;
	case ScenarioAction::TEAM:
		in.Int(&action.iValue, "team", 0, 100);
		break;
	case ScenarioAction::SETCVAR:
		// Shorthand for setting ex_interp: "interp Bob 0.1" gives the same action as "setcvar Bob
		// ex_interp 0.1", but with the number checked to lie within 0 to 10. As in ParseClient(),
		// the text is taken before Float() moves on.
		if (verb == "interp")
		{
			float interp = 0.0f;
			action.strText = "ex_interp";
			action.strValue = in.Peek();
			in.Float(&interp, "interp", 0.0f, 10.0f);
		}
		else if (in.Word(&action.strText, "the cvar name"))
			in.Word(&action.strValue, "the cvar value");
		break;
	default:
		break;
	}
	// Every case comes here, also after a failure; the action is stored only if End() agrees that
	// the line is complete.
	if (!in.End())
		return true;
	m_pScenario->Actions.push_back(action);
	// The reference holds the position of the action just appended, not its address, which further
	// push_back calls could invalidate.
	if (needsClient)
		m_Refs.push_back({ line, name, true, m_pScenario->Actions.size() - 1, false, allowAll });
	// Watching takes no "all": the last flag is false, so the word would be looked up as a client
	// name and reported as unknown.
	if (!watched.empty())
		m_Refs.push_back({ line, watched, true, m_pScenario->Actions.size() - 1, true, false });
	return true;
}

// Reads "5" as 5 to 5, "5..9" as 5 to 9 and "5..end" as 5 to SCENARIO_END. The order of the two
// numbers is left to the caller.
bool CScenarioParser::ParseRange(const std::string& word, int* first, int* last)
{
	size_t dots = word.find("..");
	if (dots == std::string::npos)
	{
		if (!ReadScenarioInt(word, first))
			return false;
		*last = *first;
		return true;
	}
	std::string to = word.substr(dots + 2);
	if (!ReadScenarioInt(word.substr(0, dots), first))
		return false;
	if (to == "end")
	{
		*last = SCENARIO_END;
		return true;
	}
	return ReadScenarioInt(to, last);
}

void CScenarioParser::ParseExpect(int line, CWordReader& in)
{
	ScenarioExpect expect;
	expect.iLine = line;
	std::string range;
	std::string kind;
	if (!in.Word(&range, "the frame or range (N, N..M, N..end)"))
		return;
	if (!ParseRange(range, &expect.iFirst, &expect.iLast) || expect.iFirst < 0)
	{
		in.Fail("\"" + range.substr(0, 40) + "\" is not a frame or range (N, N..M, N..end)");
		return;
	}
	// SCENARIO_END is a marker and not a frame number, so it is kept out of the comparison.
	if (expect.iLast != SCENARIO_END && expect.iLast < expect.iFirst)
	{
		in.Fail("range " + range + " runs backwards");
		return;
	}
	expect.bNever = in.Accept("no");
	int count = 0;
	// Peeking first lets a line without a count go on to its kind without an error; Int() then
	// consumes the number and checks its limits. A count is not looked for after "no", so "no 3
	// chat" fails at the kind.
	if (!expect.bNever && ReadScenarioInt(in.Peek(), &count))
	{
		if (!in.Int(&expect.iCount, "the count", 0, SCENARIO_MAX_FRAMES * 100))
			return;
	}
	if (!in.Word(&kind, "what is expected (sent, withheld, nobody, everybody, kick, chat, console, log, client, query, value)"))
		return;
	std::string viewer, target;
	std::vector<std::string> excepted;
	bool hasTarget = false;
	if (kind == "sent" || kind == "withheld")
	{
		expect.eKind = kind == "sent" ? ScenarioExpect::SENT : ScenarioExpect::WITHHELD;
		hasTarget = true;
		if (!in.Word(&viewer, "the viewer") || !in.Word(&target, "the target"))
			return;
	}
	else if (kind == "nobody" || kind == "everybody")
	{
		expect.eKind = kind == "nobody" ? ScenarioExpect::NOBODY : ScenarioExpect::EVERYBODY;
		if (!in.Word(&viewer, "the viewer"))
			return;
		// The except list takes all the remaining words, so nothing can follow it on the line.
		if (in.Accept("except"))
		{
			if (in.AtEnd())
				in.Fail("missing the clients after except");
			while (!in.AtEnd())
			{
				std::string name;
				in.Word(&name, "a client");
				excepted.push_back(name);
			}
		}
	}
	else if (kind == "kick")
	{
		expect.eKind = ScenarioExpect::KICK;
		if (!in.Word(&viewer, "the kicked client"))
			return;
		// The reason is optional. Left out, the text stays empty and CheckEvents() accepts any
		// reason, as every string contains the empty one.
		if (!in.AtEnd())
			in.Word(&expect.strText, "the reason");
	}
	else if (kind == "chat" || kind == "console" || kind == "log")
	{
		expect.eKind = kind == "chat" ? ScenarioExpect::CHAT : kind == "console" ? ScenarioExpect::CONSOLE : ScenarioExpect::LOG;
		if (!in.Word(&expect.strText, "the text"))
			return;
	}
	else if (kind == "client")
	{
		expect.eKind = ScenarioExpect::CLIENT;
		if (!in.Word(&viewer, "the client") || !in.Word(&expect.strText, "the text"))
			return;
	}
	else if (kind == "query")
	{
		expect.eKind = ScenarioExpect::QUERY;
		if (!in.Word(&viewer, "the client") || !in.Word(&expect.strText, "the cvar name"))
			return;
	}
	else if (kind == "value")
	{
		expect.eKind = ScenarioExpect::VALUE;
		if (!in.Word(&expect.strName, "the server variable") || !in.Word(&expect.strText, "the value"))
			return;
	}
	else
	{
		in.Fail("\"" + kind.substr(0, 40) + "\" is not sent, withheld, nobody, everybody, kick, chat, console, log, client, query or value");
		return;
	}
	if (!in.End())
		return;
	if (expect.IsPerFrame() && expect.iCount >= 0)
	{
		in.Fail("a count goes with kick, chat, console, log, client and query; " + kind + " holds in every frame");
		return;
	}
	// "no sent" would only repeat "withheld", and "no nobody" would be ambiguous. VALUE has no
	// opposite kind, so it alone of the per-frame kinds accepts "no".
	if (expect.IsPerFrame() && expect.bNever && expect.eKind != ScenarioExpect::VALUE)
	{
		in.Fail("\"no\" goes with kick, chat, console, log, client, query and value; " + kind + " has its opposite");
		return;
	}
	if (expect.IsPerFrame() && expect.eKind != ScenarioExpect::VALUE && expect.iFirst == 0)
	{
		in.Fail("frame 0 is the set-up and has no client updates");
		return;
	}
	if (hasTarget && viewer == target)
	{
		in.Fail("viewer and target are the same client");
		return;
	}
	m_pScenario->Expects.push_back(expect);
	size_t index = m_pScenario->Expects.size() - 1;
	// Chat, console, log and value expectations name no client and queue no reference.
	if (!viewer.empty())
		m_Refs.push_back({ line, viewer, false, index, false, false });
	if (hasTarget)
		m_Refs.push_back({ line, target, false, index, true, false });
	// Sized now so that Resolve() can store each slot at its own position; iExcept carries that
	// position.
	m_pScenario->Expects[index].Except.resize(excepted.size());
	for (size_t i = 0; i < excepted.size(); i++)
		m_Refs.push_back({ line, excepted[i], false, index, false, false, static_cast<int>(i) });
}

void CScenarioParser::Resolve()
{
	int slots = m_pScenario->Server.iSlots;
	// Clients take slots in file order, so the error is placed on the first client without one:
	// with 2 slots and 3 clients, on Clients[2].
	if (static_cast<int>(m_pScenario->Clients.size()) > slots)
		Error(m_pScenario->Clients[slots].iLine, "client " + std::to_string(slots + 1) + " of " + std::to_string(m_pScenario->Clients.size())
			+ ", but the server has " + std::to_string(slots) + " slots");
	for (size_t i = 0; i < m_pScenario->Clients.size(); i++)
	{
		ScenarioClient& client = m_pScenario->Clients[i];
		// The default number follows from the position, so clients without an id of their own
		// differ from each other: the third one gets 1003.
		if (client.strAuthId.empty())
			client.strAuthId = "STEAM_0:0:" + std::to_string(1001 + i);
	}
	for (const PendingRef& ref : m_Refs)
	{
		int slot = 0;
		if (ref.bAllowAll && ref.strName == "all")
			slot = SCENARIO_ALL;
		else
		{
			int index = m_pScenario->FindClient(ref.strName);
			if (index < 0)
			{
				Error(ref.iLine, "unknown client \"" + ref.strName.substr(0, 40) + "\"");
				continue;
			}
			// Slots count from 1 while FindClient() counts from 0. That leaves 0 free to mean
			// nobody in iWatched.
			slot = index + 1;
		}
		// The target flag must be looked at together with bAction, because it means the watched
		// client for actions and the target for expectations. The except list is tested before the
		// viewer, as its references have bTarget false too.
		if (ref.bAction && ref.bTarget)
			m_pScenario->Actions[ref.iIndex].iWatched = slot;
		else if (ref.bAction)
			m_pScenario->Actions[ref.iIndex].iClient = slot;
		else if (ref.iExcept >= 0)
			m_pScenario->Expects[ref.iIndex].Except[ref.iExcept] = slot;
		else if (ref.bTarget)
			m_pScenario->Expects[ref.iIndex].iTarget = slot;
		else
			m_pScenario->Expects[ref.iIndex].iViewer = slot;
	}
}

// These checks wait for the end because the "server" line, which sets the frames and slots, may
// come after the lines it limits.
void CScenarioParser::CheckFrames()
{
	int frames = m_pScenario->Server.iFrames;
	std::string beyond = " is beyond the last frame (" + std::to_string(frames) + ")";
	for (const ScenarioClient& client : m_pScenario->Clients)
		if (client.iJoinFrame > frames)
			Error(client.iLine, "client: join frame " + std::to_string(client.iJoinFrame) + beyond);
	for (const ScenarioAction& action : m_pScenario->Actions)
		if (action.iFrame > frames)
			Error(action.iLine, "at: frame " + std::to_string(action.iFrame) + beyond);
	// An open range is not singled out here, so SCENARIO_END must never be greater than the number
	// of frames, or each "N..end" would be refused.
	for (const ScenarioExpect& expect : m_pScenario->Expects)
		if (expect.iFirst > frames || expect.iLast > frames)
			Error(expect.iLine, "expect: frame " + std::to_string(std::max(expect.iFirst, expect.iLast)) + beyond);
	// The player slots take their share of SIM_MAX_BOXES. Boxes[room] is the first box over the
	// limit, and its line gets the error.
	int room = SIM_MAX_BOXES - m_pScenario->Server.iSlots;
	if (static_cast<int>(m_pScenario->Boxes.size()) > room)
		Error(m_pScenario->Boxes[room].iLine, "box: too many boxes (at most " + std::to_string(room) + " beside the players)");
}

void CScenarioParser::Finish()
{
	Resolve();
	CheckFrames();
	// Sorting must follow Resolve(), whose references hold positions in Actions; sorted earlier,
	// names would land in the wrong actions. The sort is stable so that actions of the same frame
	// keep their order in the file.
	std::stable_sort(m_pScenario->Actions.begin(), m_pScenario->Actions.end(),
		[](const ScenarioAction& a, const ScenarioAction& b) { return a.iFrame < b.iFrame; });
}
} // namespace

// Returns a position from 0, or -1 if there is none; callers that need a slot add 1. The name must
// match exactly, including case.
int Scenario::FindClient(const std::string& name) const
{
	for (size_t i = 0; i < Clients.size(); i++)
		if (Clients[i].strName == name)
			return static_cast<int>(i);
	return -1;
}

bool ParseScenario(const std::string& text, const std::string& fileName, Scenario* scenario,
	std::vector<std::string>* errors)
{
	*scenario = Scenario();
	scenario->strFile = fileName;
	// The list may already hold errors from the caller, so success is judged by whether it grew
	// and not by whether it is empty.
	size_t before = errors->size();
	CScenarioParser parser(fileName, scenario, errors);
	std::istringstream lines(text);
	std::string line;
	int number = 0;
	while (std::getline(lines, line))
		parser.ParseLine(++number, line);
	// Finish() is skipped after any error: a client whose line failed is absent, and each use of
	// its name would be reported as unknown as well.
	if (errors->size() == before)
		parser.Finish();
	return errors->size() == before;
}

bool LoadScenario(const std::string& path, Scenario* scenario, std::vector<std::string>* errors)
{
	FILE* file = fopen(path.c_str(), "rb");
	if (!file)
	{
		errors->push_back(path + ": cannot open: " + strerror(errno));
		return false;
	}
	// A directory opens but does not read.
	std::string text;
	char buffer[65536];
	size_t got;
	// fread returns 0 both at the end of the file and on an error, so ferror has to tell them
	// apart afterwards.
	while ((got = fread(buffer, 1, sizeof(buffer), file)) > 0)
		text.append(buffer, got);
	// errno is saved before fclose, which may change it.
	int error = ferror(file) ? errno : 0;
	fclose(file);
	if (error)
	{
		errors->push_back(path + ": cannot read: " + strerror(error));
		return false;
	}
	return ParseScenario(text, path, scenario, errors);
}
