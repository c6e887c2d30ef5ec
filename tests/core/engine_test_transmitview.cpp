#include "CoreFixture.h"

#include "CPlayerManager.h"
#include "CTransmitView.h"

#include <limits.h>

namespace
{

// A viewer's view of the transmit check is kept between his pairs until a
// frame or an event: each row changes what the check of the same pair
// must answer, then asks again without a frame between.
class TransmitViewTest : public CoreTest
{
protected:
	void SetUp() override
	{
		StartCore(8);
		// A wall between x = -8 and 8 and y = 0 to 1000; team 1 west of it, team 2 east.
		Server().AddWall(-8, 0, -100, 8, 1000, 300);
		Add(1, 1, -200, 500, 0);
		Add(3, 2, 200, 500, 0);
		Add(4, 2, 200, -500, 0);
	}

	bool Sent(int viewer, int target) { return Core().CheckTransmit(Server().GetPlayer(viewer), target); }

public:
	enum Change
	{
		FLASHED,
		SLOT_RETAKEN,
		TEAM_BY_COMMAND,
		OUT_OF_COVER,
		DIES_AND_WATCHES,
	};

protected:
	void Make(Change change)
	{
		edict_t* viewer = Server().GetEdict(1);
		switch (change)
		{
		case FLASHED:
			Core().OnPlayerFlash(Server().GetPlayer(1), 1.0e9f);
			break;
		case SLOT_RETAKEN:
			Leave(1);
			Add(1, 2, -200, 500, 0);
			break;
		case TEAM_BY_COMMAND:
			viewer->iTeam = 2;
			ClientCommand(1, { "jointeam", "2" });
			break;
		case OUT_OF_COVER:
			Server().SetOrigin(1, -200, -500, 0);
			Frame();
			break;
		case DIES_AND_WATCHES:
			viewer->bAlive = false;
			viewer->bSolid = false;
			viewer->iSpectated = 4;
			Frame();
			break;
		}
	}
};

struct ViewEvent
{
	const char* pszName;
	TransmitViewTest::Change eChange;
	int iTarget;
};

TEST_F(TransmitViewTest, WhatTheCoreHearsOfIsSeenAtOnce)
{
	const ViewEvent events[] = {
		{ "the viewer is flashed", TransmitViewTest::FLASHED, 4 },
		{ "the viewer's slot is taken by a player of the other team", TransmitViewTest::SLOT_RETAKEN, 3 },
		{ "the viewer changes team by a client command", TransmitViewTest::TEAM_BY_COMMAND, 3 },
		{ "the viewer steps out of cover and a frame runs", TransmitViewTest::OUT_OF_COVER, 3 },
		{ "the viewer dies and watches the other team", TransmitViewTest::DIES_AND_WATCHES, 3 },
	};
	for (const ViewEvent& e : events)
	{
		NewServer(8);
		m_pCore.reset(new CVorlin());
		SetUp();
		bool before = Sent(1, e.iTarget);
		Make(e.eChange);
		EXPECT_NE(Sent(1, e.iTarget), before) << e.pszName;
	}
}

TEST_F(TransmitViewTest, ViewsOfOneFrameServeEveryViewerInAnyOrder)
{
	Add(2, 1, -200, -500, 0);
	Frame();
	// Each viewer's answers, asked viewer by viewer, then target by target.
	bool byViewer[5][5];
	for (int v = 1; v <= 4; v++)
		for (int t = 1; t <= 4; t++)
			byViewer[v][t] = Sent(v, t);
	Frame();
	for (int t = 1; t <= 4; t++)
		for (int v = 1; v <= 4; v++)
			EXPECT_EQ(Sent(v, t), byViewer[v][t]) << "viewer " << v << " target " << t;
	EXPECT_FALSE(byViewer[1][3]);
	EXPECT_TRUE(byViewer[1][4]);
	EXPECT_TRUE(byViewer[2][3]);
}

TEST_F(TransmitViewTest, AViewFromBeforeTheCountWrappedIsNotTaken)
{
	g_uTransmitGeneration = 1;
	EXPECT_TRUE(Sent(1, 4));
	// The flash goes into the table without the dispatcher, so that only
	// the count ends the view.
	Core().m_AntiNoFlash.AddCache(1, 1.0e9f);
	g_uTransmitGeneration = UINT_MAX;
	VrlForgetTransmitViews();
	EXPECT_EQ(g_uTransmitGeneration, 1u);
	EXPECT_FALSE(Sent(1, 4));
}

} // namespace
