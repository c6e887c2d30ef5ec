// Clients that answer what an honest client never would: an interpolation
// time that would move the predicted eye through a wall, answers nobody
// asked for, and answers and names with line breaks for everybody's chat.

#include "ShimFixture.h"

#include <tuple>

namespace
{
bool HasControlCharacter(const std::string& text)
{
	for (unsigned char c : text)
		if (c < 32 || c == 127)
			return true;
	return false;
}
} // namespace

// (the viewer's answer to the interpolation query, whether he runs at the wall)
class ShimInterpTest : public ShimTest, public ::testing::WithParamInterface<std::tuple<const char*, bool>>
{
};

// Whatever the viewer answers, the enemy behind the wall stays withheld.
TEST_P(ShimInterpTest, AnswerCannotUncoverAPlayerBehindAWall)
{
	const char* answer = std::get<0>(GetParam());
	const bool moving = std::get<1>(GetParam());
	LoadAndStart();
	BuildWall(m_Sim);
	int viewer = Join("viewer", TEAM_T);
	int target = Join("target", TEAM_CT);
	m_Sim.SetOrigin(viewer, 0.0f, 0.0f, 0.0f);
	m_Sim.SetOrigin(target, 500.0f, 0.0f, 0.0f);
	m_Sim.SetPing(viewer, 50);
	// 250 units a second towards the wall: over 0.15 s of latency and an
	// honest interpolation the eye stays 160 units in front of it.
	if (moving)
		m_Sim.GetVars(viewer)->velocity[0] = 250.0f;
	m_Sim.SetClientCvar(viewer, "ex_interp", answer);

	ASSERT_TRUE(RunUntilAnswered(viewer, "ex_interp"));
	for (int frame = 0; frame < 2 * SWEEP_FRAMES; frame++)
	{
		m_Sim.RunFrame();
		ASSERT_FALSE(m_Sim.WasSentLastFrame(viewer, target)) << "frame " << frame;
	}
	// Out of cover the target is sent: the answer did not blind the viewer.
	m_Sim.SetOrigin(target, 500.0f, 600.0f, 0.0f);
	m_Sim.RunFrames(SWEEP_FRAMES);
	EXPECT_TRUE(m_Sim.WasSentLastFrame(viewer, target));
}

INSTANTIATE_TEST_SUITE_P(Answers, ShimInterpTest,
	::testing::Combine(
		::testing::Values("0", "0.1", "0.5", "3", "1e30", "-1e30", "nan", "inf", "-inf", "1e39"),
		::testing::Bool()),
	[](const ::testing::TestParamInfo<std::tuple<const char*, bool>>& p) {
		std::string name;
		for (const char* s = std::get<0>(p.param); *s; s++)
		{
			if (*s == '-')
				name += "minus";
			else if (*s == '.')
				name += "p";
			else
				name += *s;
		}
		return name + (std::get<1>(p.param) ? "_moving" : "_standing");
	});

// Answers nobody asked for never reach the check: fifty forged ones in one
// frame give no chat line.
TEST_F(ShimTest, UnsolicitedAnswersAreDropped)
{
	LoadAndStart();
	int a = Join("a");
	// The first query cycle ends, and with it every outstanding query.
	m_Sim.RunFrames(20);
	ASSERT_EQ(m_Sim.PendingCvarAnswers(), 0);
	m_Sim.ClearRecords();

	const char* names[] = { "gl_monolights", "texgamma", "cl_lw", "ex_interp", "e2e_unknown" };
	for (int i = 0; i < 50; i++)
		m_Sim.InjectCvarAnswer(a, i % 16, names[i % 5], "1\n\n[ADMIN] Server closing, go to 10.0.0.66");
	m_Sim.RunFrames(2);
	EXPECT_EQ(m_Sim.CvarAnswers().size(), 50u);
	EXPECT_TRUE(m_Sim.ChatLines().empty());
	EXPECT_TRUE(m_Sim.Kicks().empty());
	// The check itself still works: the next cycle announces a real answer.
	m_Sim.SetClientCvar(a, "gl_monolights", "1");
	ASSERT_TRUE(RunUntilAnswered(a, "gl_monolights"));
	EXPECT_EQ(CountChatLines("[Vorlin] a uses \"gl_monolights 1\""), 1);
}

// An asked-for answer with line breaks, from a player whose name has them
// too, gives one chat line without them; fifty copies of the same answer
// sent with it count once.
TEST_F(ShimTest, ForgedChatLinesBecomeOneLine)
{
	LoadAndStart();
	int a = Join("evil\r\nname");
	const char* value = "1\n\n[ADMIN] Server closing, go to 10.0.0.66\x1b[2J\t!";
	m_Sim.SetClientCvar(a, "gl_monolights", value);
	int frames = 0;
	int requestId = -1;
	while (requestId < 0 && frames++ < 100)
	{
		m_Sim.RunFrame();
		for (const SimCvarQuery& query : m_Sim.CvarQueries())
			if (query.iSlot == a && query.strName == "gl_monolights")
				requestId = query.iRequestId;
	}
	ASSERT_GE(requestId, 0);
	for (int i = 0; i < 50; i++)
		m_Sim.InjectCvarAnswer(a, requestId, "gl_monolights", value);
	m_Sim.RunFrames(2);

	std::vector<std::string> chat = m_Sim.ChatLines();
	ASSERT_EQ(chat.size(), 1u);
	EXPECT_EQ(chat[0], "[Vorlin] evil  name uses \"gl_monolights 1  [ADMIN] Server closing, go to 10.0.0.66 [2J !\"");
	for (const SimTextMessage& message : m_Sim.TextMessages())
		for (const std::string& text : message.Strings)
			EXPECT_FALSE(HasControlCharacter(text)) << text;
}

// The longest name and answer a client can give still make a text message
// within the engine's 192 bytes: the engine would stop on a longer one.
TEST_F(ShimTest, TheLongestAnnouncementFitsTheEnginesMessageLimit)
{
	LoadAndStart();
	int a = Join(std::string(63, 'n').c_str());
	m_Sim.SetClientCvar(a, "gl_monolights", ("1" + std::string(400, 'v')).c_str());
	m_Sim.RunFrames(100);
	ASSERT_EQ(m_Sim.ChatLines().size(), 1u);
	int bytes = 0;
	for (const SimUserMessage& message : m_Sim.UserMessages())
		if (message.iType == GS_MSG_TEXT)
			for (const SimMsgWrite& write : message.Writes)
				bytes += write.eKind == SimMsgWrite::STRING ? static_cast<int>(write.strValue.size()) + 1 : 1;
	EXPECT_GT(bytes, 100);
	EXPECT_LE(bytes, SIM_MAX_USER_MESSAGE_BYTES);
}

// With kicks as the action the reason holds no control character either,
// and the one kick command stays one line.
TEST_F(ShimTest, ForgedAnswerKicksWithOneCleanLine)
{
	LoadAndStart();
	m_Sim.ServerConsole("vrl_cvarcheck 1");
	int a = Join("a");
	m_Sim.SetClientCvar(a, "gl_monolights", "1\x1b[2J\tquit\x7f");
	m_Sim.RunFrames(20);
	ASSERT_EQ(m_Sim.Kicks().size(), 1u);
	EXPECT_EQ(m_Sim.Kicks()[0].strReason, "Detected: gl_monolights 1 [2J quit ;allowed: 0");
	for (const SimExecutedCommand& command : BufferCommands())
		EXPECT_FALSE(HasControlCharacter(command.strLine)) << command.strLine;
}
