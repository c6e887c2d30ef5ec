/*
 * Runs scripted scenes on a game server through IAdminServer and asserts what clients, chat,
 * console and command buffer show afterwards. Each check loads the library, starts a map, joins
 * clients where it needs them, then alternates between changing the server and running frames,
 * because the expected effects are read back after frames have run. Chat lines, kicks and buffered
 * commands are compared as whole records, so a check needs a server that holds none from an
 * earlier one. A failed ASSERT leaves only the check it stands in, not the calling test.
 */
#include "AdminChecks.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
// A wall across the x axis between x 200 and 300.
void BuildWall(IAdminServer& server)
{
	const float mins[3] = { 200.0f, -200.0f, -1000.0f };
	const float maxs[3] = { 300.0f, 200.0f, 1000.0f };
	server.AddWall(mins, maxs);
}

void RunFrames(IAdminServer& server, int count)
{
	for (int i = 0; i < count; i++)
		server.Frame();
}

bool OnlySelfSent(const IAdminServer& server, int viewer)
{
	// The viewer counts among the players sent to him, so a fully withheld view has one entry, and
	// an empty list fails too.
	std::vector<int> sent = server.SentPlayers(viewer);
	return sent.size() == 1 && sent[0] == viewer;
}

int CountChat(const IAdminServer& server, const std::string& text)
{
	// Compares whole lines: a message with anything added or altered counts as zero.
	std::vector<std::string> lines = server.ChatSeen();
	return static_cast<int>(std::count(lines.begin(), lines.end(), text));
}
} // namespace

void CheckWall(IAdminServer& server, const char* command, bool teammate, bool withheld)
{
	server.LoadLibrary();
	ASSERT_TRUE(server.StartMap());
	BuildWall(server);
	int viewer = server.JoinClient("viewer", server.TeamT());
	int target = server.JoinClient("target", teammate ? server.TeamT() : server.TeamCT());
	server.PlaceAt(viewer, 0.0f, 0.0f, 0.0f);
	server.PlaceAt(target, 500.0f, 0.0f, 0.0f);
	// Runs after both players are placed and before the first frame here, so a switched-off check
	// must already show in frame 0.
	if (command)
		server.Console(command);

	for (int frame = 0; frame < 2 * ADMIN_SWEEP_FRAMES; frame++)
	{
		server.Frame();
		ASSERT_EQ(server.SentLastFrame(viewer, target), !withheld) << "frame " << frame;
		ASSERT_EQ(server.SentLastFrame(target, viewer), !withheld) << "frame " << frame;
	}

	// Out of cover: sent again within a sweep of the pair memory, and from
	// then on in every frame.
	server.PlaceAt(target, 500.0f, 600.0f, 0.0f);
	// The answer still comes from the last frame before the move. Where the target was withheld,
	// at least one frame runs; where he was sent all along, the loop is skipped. The new sight
	// line clears the wall: from the origin to (500, 600) it is at y 240 when it reaches x 200,
	// and the wall ends at y 200.
	int frames = 0;
	while (!server.SentLastFrame(viewer, target) && frames < ADMIN_SWEEP_FRAMES)
	{
		server.Frame();
		frames++;
	}
	EXPECT_TRUE(server.SentLastFrame(viewer, target)) << "still withheld after " << frames << " frames";
	for (int frame = 0; frame < ADMIN_SWEEP_FRAMES; frame++)
	{
		server.Frame();
		ASSERT_TRUE(server.SentLastFrame(viewer, target)) << "frame " << frame;
		ASSERT_TRUE(server.SentLastFrame(target, viewer)) << "frame " << frame;
	}
}

void CheckFlash(IAdminServer& server, const char* command, bool withheld)
{
	server.LoadLibrary();
	ASSERT_TRUE(server.StartMap());
	int viewer = server.JoinClient("viewer", server.TeamT());
	int mate = server.JoinClient("mate", server.TeamT());
	int enemy = server.JoinClient("enemy", server.TeamCT());
	server.PlaceAt(mate, 100.0f, 0.0f, 0.0f);
	server.PlaceAt(enemy, 0.0f, 100.0f, 0.0f);
	if (command)
		server.Console(command);
	server.Frame();
	// Three are the viewer himself, his mate and the enemy: nobody is withheld before the flash.
	ASSERT_EQ(server.SentPlayers(viewer).size(), 3u);

	// Half a second of full flash, written by the game.
	const float hold = 0.5f;
	float flashEnd = server.Now() + hold;
	ASSERT_TRUE(server.FullFlash(viewer, hold));
	int frames = 0;
	// Stops before a frame that would land within 5 ms of the end, where rounding could decide
	// either way. The limit of 200 ends the loop if the clock stands still.
	while (server.Now() + server.FrameSeconds() < flashEnd - 0.005f && frames < 200)
	{
		server.Frame();
		frames++;
		ASSERT_EQ(OnlySelfSent(server, viewer), withheld) << "at " << server.Now();
		// The others still see everybody.
		ASSERT_EQ(server.SentPlayers(mate).size(), 3u);
	}
	// Proves the loop covered most of the hold. At 0.01 s a frame it runs about 49 frames, against
	// a bound of about 40.
	EXPECT_GT(frames, static_cast<int>(0.8f * hold / server.FrameSeconds()));
	RunFrames(server, 2);
	EXPECT_EQ(server.SentPlayers(viewer).size(), 3u);
}

void CheckAnnouncedLiterally(IAdminServer& server)
{
	server.LoadLibrary();
	ASSERT_TRUE(server.StartMap());
	struct Case
	{
		const char* pszPlayer;
		const char* pszValue;
	} cases[] = {
		{ "plain", "2" },
		{ "100%s%n", "3%d%s" },
		{ "#Cstrike_Chat_All", "1#Game_idle_kick" },
	};
	const std::string checked = server.CheckedVariable();
	for (const Case& c : cases)
	{
		int slot = server.JoinClient(c.pszPlayer, 0);
		server.SetAnswer(slot, checked.c_str(), c.pszValue);
	}
	// One whole query cycle of the checked variables and the answers.
	RunFrames(server, server.PassFrames());
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.pszPlayer);
		std::string text = std::string("[Vorlin] ") + c.pszPlayer + " uses \"" + checked + " " + c.pszValue + "\"";
		EXPECT_EQ(CountChat(server, text), 1);
		server.ExpectChatMessage(text);
	}
	// Without a vrl_cvarcheck command, a forbidden answer is announced and nobody is kicked.
	EXPECT_TRUE(server.KicksDone().empty());
}

void CheckKickIsOneCommand(IAdminServer& server)
{
	// Longer than a whole command line may be, so the cut must fall inside the answer and the
	// quote after the tail is lost.
	const std::string longTail(150, 'x');
	struct Case
	{
		const char* pszName;
		std::string strValue;
	} cases[] = {
		{ "plain", "2" },
		{ "quotes", "2\" \"quit" },
		{ "semicolons", "2;quit;rcon_password x" },
		{ "line ends", "2\nquit\r\nsay pwned" },
		{ "cut inside", "2\";" + longTail + "\"" },
		{ "cut at the end", "2" + std::string(96, 'y') + "\";quit" },
	};
	server.LoadLibrary();
	ASSERT_TRUE(server.StartMap());
	const std::string checked = server.CheckedVariable();
	server.SetServerVar("rcon_password", "secret");
	// Turns the action from announcing to kicking, which is why the chat must be empty at the end.
	server.Console("vrl_cvarcheck 1");
	std::vector<int> slots;
	for (const Case& c : cases)
	{
		int slot = server.JoinClient(c.pszName, 0);
		server.SetAnswer(slot, checked.c_str(), c.strValue.c_str());
		slots.push_back(slot);
	}
	RunFrames(server, server.PassFrames() + 4);

	std::vector<AdminKick> kicks = server.KicksDone();
	// Kicks and buffer lines are paired by index below, so both counts must match first. An answer
	// that broke out as a command of its own, such as quit, would add a line.
	ASSERT_EQ(kicks.size(), sizeof(cases) / sizeof(cases[0]));
	std::vector<AdminCommand> commands = server.BufferLines();
	ASSERT_EQ(commands.size(), kicks.size());
	for (size_t i = 0; i < commands.size(); i++)
	{
		SCOPED_TRACE(commands[i].strLine);
		// The kick word, the user and the reason: a quote surviving from the answer would split
		// the reason into more words.
		ASSERT_EQ(commands[i].Words.size(), 3u);
		const AdminKick& kick = kicks[i];
		std::vector<std::string> head = server.KickWords(kick.iUserId);
		EXPECT_EQ(commands[i].Words[0], head[0]);
		EXPECT_EQ(commands[i].Words[1], head[1]);
		EXPECT_EQ(kick.strReason, commands[i].Words[2]);
		// Searching backwards from position 0 can match only at the start, so this is a prefix
		// test. Each answer in the table begins with 2.
		EXPECT_EQ(kick.strReason.rfind("Detected: " + checked + " 2", 0), 0u);
		// Only the reason's own ";allowed:" remains: the answer's are gone.
		EXPECT_EQ(kick.strReason.find_first_of("\"\r\n"), std::string::npos);
		// At most one, not exactly one, since a long answer can push the reason's own semicolon
		// past the cut.
		EXPECT_LE(std::count(kick.strReason.begin(), kick.strReason.end(), ';'), 1);
		// The whole reason stands inside its quotes, the closing one included.
		EXPECT_EQ(commands[i].strLine, head[0] + " " + head[1] + " \"" + kick.strReason + "\"");
		// Allows 126 characters, closing quote included. For gl_picmip and a one-digit user id, 30
		// characters precede the 96 y's of the last case; together they make 126, so the answer
		// must lose some to leave room for the quote.
		EXPECT_LE(commands[i].strLine.size() + 1, 127u);
	}
	for (int slot : slots)
		EXPECT_FALSE(server.Connected(slot)) << slot;
	EXPECT_STREQ(server.ServerVar("rcon_password"), "secret");
	EXPECT_TRUE(server.ChatSeen().empty());
}

void CheckRconLock(IAdminServer& server)
{
	// Quotes and semicolons in the password itself must come back exactly.
	const char* original = "se cr\"et;quit";
	server.LoadLibrary();
	server.SetServerVar("rcon_password", original);
	ASSERT_TRUE(server.StartMap());
	server.Frame(); // the first frame takes the password
	// Counts over the console text since the start, so the expected values add up: 0, then 1, then
	// 2.
	auto restored = [&] {
		std::string console = server.ConsoleSoFar();
		int count = 0;
		for (size_t at = console.find("[VRL] Restored RconPassword"); at != std::string::npos;
			 at = console.find("[VRL] Restored RconPassword", at + 1))
			count++;
		return count;
	};

	// Not armed: the password may change.
	server.SetServerVar("rcon_password", "changed");
	RunFrames(server, 2);
	EXPECT_STREQ(server.ServerVar("rcon_password"), "changed");
	EXPECT_EQ(restored(), 0);

	// Arming restores the password taken in the first frame, not the one in force when the lock is
	// armed.
	server.Console("vrl_rcon 1");
	server.Frame();
	EXPECT_STREQ(server.ServerVar("rcon_password"), original);
	EXPECT_EQ(restored(), 1);

	server.Console("rcon_password Secret");
	RunFrames(server, 3);
	EXPECT_STREQ(server.ServerVar("rcon_password"), original);
	// One more after three frames: the password is put back once, not again in each frame.
	EXPECT_EQ(restored(), 2);

	server.Console("vrl_rcon 0");
	EXPECT_NE(server.ConsoleSoFar().find("[VRL] You can't turn RconLock off while running."), std::string::npos);
	// Nothing of the password ran as a command.
	EXPECT_TRUE(server.BufferLines().empty());
	// The password contains ;quit, which would show up here as a command if it were put back
	// through an unquoted console line.
	for (const std::string& word : server.ExecutedFirstWords())
		EXPECT_NE(word, "quit");
}

void CheckConsoleSwitches(IAdminServer& server)
{
	server.LoadLibrary();
	ASSERT_TRUE(server.StartMap());
	struct Case
	{
		const char* pszCommand;
		const char* pszShown;
	} cases[] = {
		{ "vrl_wh", "[VRL] AntiWallhack is enabled" },
		{ "vrl_wh 0", nullptr },
		{ "vrl_wh", "[VRL] AntiWallhack is disabled" },
		{ "vrl_antinoflash 0", nullptr },
		{ "vrl_antinoflash", "[VRL] AntiNoFlash is disabled" },
		{ "vrl_cvarcheck", "[VRL] CvarCheck is enabled" },
		{ "vrl_cvarcheck 0", nullptr },
		{ "vrl_cvarcheck", "[VRL] CvarCheck is disabled" },
		{ "vrl_rcon", "[VRL] RconLock is disabled" },
		{ "vorlin version", server.VersionReply() },
		{ "vrl_listcvars", server.FirstListedCvar() },
		{ "showheadrev", "Your revision: 1728\nHeadRevision: 0" },
	};
	// The order of the rows matters: each switch changes the state that the next query reports. A
	// null text means the command must print no [VRL] line.
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.pszCommand);
		size_t mark = server.ConsoleSoFar().size();
		server.Console(c.pszCommand);
		std::string shown = server.ConsoleSoFar().substr(mark);
		if (c.pszShown)
			EXPECT_NE(shown.find(c.pszShown), std::string::npos) << shown;
		else
			EXPECT_EQ(shown.find("[VRL]"), std::string::npos) << shown;
	}
	// Switched off, the check announces nothing.
	int slot = server.JoinClient("a", 0);
	// The table has left vrl_cvarcheck at 0, so this answer must bring neither a chat line nor a
	// kick.
	server.SetAnswer(slot, server.CheckedVariable(), "4");
	RunFrames(server, server.PassFrames());
	EXPECT_TRUE(server.ChatSeen().empty());
	EXPECT_TRUE(server.KicksDone().empty());
}
