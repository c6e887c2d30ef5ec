// Arbitrary message sequences written by the game through the table the
// shim hooked: short, long, nested, interleaved, of every type, to anybody.
// Beyond the common invariants (the game's own ordering faults aside): no
// player is withheld for a flash unless a fade message carried a byte above
// 250 (the alpha of a full flash), and every flash is over once the longest
// hold a fade can carry (65535/4096 s) has passed.

#include "FuzzInput.h"
#include "FuzzServer.h"

namespace
{
const int CLIENTS = 4;
const float LONGEST_HOLD = 65535.0f / 4096.0f;

bool AnyWithheld(CGoldSrcSim& sim)
{
	for (const SimPackRecord& record : sim.PackRecords())
		if (!record.WithheldPlayers.empty())
			return true;
	return false;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	CFuzzInput in(data, size);
	CFuzzServer& server = CFuzzServer::ForInput(CLIENTS, 0.5f);
	server.GameMakesMessageFaults();
	CGoldSrcSim& sim = server.Sim();
	const enginefuncs_t* game = sim.StandinEngineTable();
	if (!game)
		CFuzzServer::Broken("the stand-in has no engine table", "");
	// Everybody stands in the open: only a flash withholds anybody.
	server.Frame();
	bool fullAlpha = false;  // a byte above 250 written after a fade began
	bool inFade = false;
	int open = 0;
	while (!in.AtEnd())
	{
		switch (in.Choose(10))
		{
		case 0:
		case 1:
		{
			// Any type but the text message, whose lines the library's
			// checks would take for its own.
			int type = in.Choose(4) == 0 ? in.Byte() : GS_MSG_SCREENFADE;
			if (type == GS_MSG_TEXT)
				type++;
			int receiver = in.Choose(CLIENTS + 2);
			game->pfnMessageBegin(in.Choose(10), type, nullptr, receiver ? sim.GetEdict(receiver) : nullptr);
			inFade = inFade || type == GS_MSG_SCREENFADE;
			open++;
			break;
		}
		case 2:
			game->pfnMessageEnd();
			open = open > 0 ? open - 1 : 0;
			break;
		case 3:
		case 4:
			game->pfnWriteShort(in.Short() - (in.Byte() & 1 ? 65536 : 0));
			break;
		case 5:
		case 6:
		{
			int value = in.Byte();
			fullAlpha = fullAlpha || (inFade && value > 250);
			game->pfnWriteByte(value - (in.Byte() & 1 ? 256 : 0));
			break;
		}
		case 7:
			game->pfnWriteLong(static_cast<int>((static_cast<unsigned>(in.Short()) << 16) | static_cast<unsigned>(in.Short())));
			break;
		case 8:
			game->pfnWriteString(in.Text(64).c_str());
			break;
		default:
			server.Frame();
			break;
		}
		server.Check();
	}
	while (open-- > 0)
		game->pfnMessageEnd();
	server.Check();
	sim.RunFrame();
	if (!fullAlpha && AnyWithheld(sim))
		CFuzzServer::Broken("a player withheld without a full fade", "");
	server.Check();
	int frames = static_cast<int>(LONGEST_HOLD / 0.5f) + 2;
	server.Frames(frames);
	sim.RunFrame();
	if (AnyWithheld(sim))
		CFuzzServer::Broken("a flash outlasted the longest hold", "");
	return 0;
}
