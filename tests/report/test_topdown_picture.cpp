/*
 * Checks the SVG file that WriteTopDownSvg makes from a world of boxes and a list of players. The
 * first test fills a small map, sets up six players, writes the picture to disk, reads it back as
 * one string and searches it for exact fragments: box titles, escaped names, state captions and
 * sight lines. The second hands over paths that cannot be written and expects false. The box
 * numbers in the titles follow the order in which BuildMap adds the boxes, so that order and the
 * searched strings must change together.
 */
#include "TopDownPicture.h"

#include "SimWorld.h"

#include <gtest/gtest.h>

#include <stdio.h>

#include <string>
#include <vector>

namespace
{

// The height is fixed at 36, half of the 72 unit box, so a player stands with his feet at z 0, the
// top of the floor in BuildMap.
PicturePlayer Player(int slot, const char* name, int team, float x, float y, PictureState state, bool viewer = false)
{
	PicturePlayer p;
	p.iSlot = slot;
	p.strName = name;
	p.iTeam = team;
	p.vecOrigin[0] = x;
	p.vecOrigin[1] = y;
	p.vecOrigin[2] = 36;
	for (int k = 0; k < 3; k++)
	{
		p.vecAbsMins[k] = p.vecOrigin[k] + (k == 2 ? -36.0f : -16.0f);
		p.vecAbsMaxs[k] = p.vecOrigin[k] + (k == 2 ? 36.0f : 16.0f);
	}
	p.bViewer = viewer;
	p.eState = state;
	return p;
}

void AddBox(CSimWorld& world, float x0, float y0, float z0, float x1, float y1, float z1, const char* cls, bool monster = false)
{
	float mins[3] = { x0, y0, z0 }, maxs[3] = { x1, y1, z1 };
	world.AddBox(mins, maxs, cls, monster);
}

// The search goes on one character after each hit, so overlapping hits count too: "aa" is found
// twice in "aaa".
size_t Count(const std::string& text, const std::string& what)
{
	size_t n = 0;
	for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
		n++;
	return n;
}

// A file that cannot be opened gives an empty text, which the caller notices when the fragments it
// looks for are absent.
std::string ReadFile(const char* path)
{
	std::string text;
	FILE* file = fopen(path, "rb");
	if (!file)
		return text;
	char buffer[4096];
	size_t n;
	while ((n = fread(buffer, 1, sizeof(buffer), file)) > 0)
		text.append(buffer, n);
	fclose(file);
	return text;
}

// A small map: a floor, outer walls, a wall in the middle, a rotating door,
// a crate, and the players' own boxes (which are not walls).
void BuildMap(CSimWorld& world)
{
	AddBox(world, -512, -512, -16, 512, 512, 0, "worldspawn");
	AddBox(world, -512, -512, 0, -496, 512, 128, "worldspawn");
	AddBox(world, 496, -512, 0, 512, 512, 128, "worldspawn");
	AddBox(world, -512, -512, 0, 512, -496, 128, "worldspawn");
	AddBox(world, -512, 496, 0, 512, 512, 128, "worldspawn");
	// Counted from 0 this is box 5, after the floor and four outer walls; the door is 6 and the
	// crate 7.
	AddBox(world, -16, -300, 0, 16, 200, 128, "worldspawn");
	AddBox(world, -16, 200, 0, 16, 300, 128, "func_door_rotating");
	AddBox(world, 200, -240, 0, 264, -176, 64, "func_breakable");
	// The same bounds as those Player works out for the viewer at -296, 0: x -312 to -280, y -16
	// to 16, z 0 to 72.
	AddBox(world, -312, -16, 0, -280, 16, 72, "player", true);
}

TEST(TopDownPicture, WritesMapPlayersStatesAndLegend)
{
	CSimWorld world;
	BuildMap(world);
	// The states are set by hand and not worked out from the map, so the test covers the drawing
	// alone.
	std::vector<PicturePlayer> players = {
		Player(1, "Viewer One", 1, -296, 0, PICTURE_SENT, true),
		Player(2, "Open Enemy", 2, -200, -300, PICTURE_SENT),
		Player(3, "Carol <&> \"x\"\x01\xff", 2, 300, 0, PICTURE_WALL),
		Player(4, "Behind Door", 2, 300, 250, PICTURE_FLASH),
		Player(5, "Mate", 1, -300, 300, PICTURE_TEAMMATE),
		Player(6, "Crate Leak", 2, 350, -300, PICTURE_SENT),
	};
	// Index 5 is the player in slot 6; his note must follow the state in the caption, as "sent,
	// leak".
	players[5].strNote = "leak";
	const char* path = "report_test_picture.svg";
	std::string error;
	ASSERT_TRUE(WriteTopDownSvg(path, world, players, "de_test frame 42: viewer 1 & co", &error)) << error;
	std::string svg = ReadFile(path);

	// rfind with position 0 can match at the very start only, so this is a prefix test.
	EXPECT_EQ(svg.rfind("<?xml", 0), 0u);
	EXPECT_NE(svg.find("<svg xmlns=\"http://www.w3.org/2000/svg\""), std::string::npos);
	EXPECT_NE(svg.find("</svg>"), std::string::npos);
	EXPECT_NE(svg.find("de_test frame 42: viewer 1 &amp; co"), std::string::npos);
	EXPECT_NE(svg.find("Legend"), std::string::npos);
	// Boxes by class; the player's own box is not drawn as one.
	EXPECT_NE(svg.find("<title>worldspawn #5</title>"), std::string::npos);
	EXPECT_NE(svg.find("<title>func_door_rotating #6</title>"), std::string::npos);
	EXPECT_NE(svg.find("<title>func_breakable #7</title>"), std::string::npos);
	EXPECT_EQ(svg.find("<title>player"), std::string::npos);
	// Names and states; client text escaped, control bytes and broken UTF-8 replaced.
	EXPECT_NE(svg.find(">Viewer One<"), std::string::npos);
	EXPECT_NE(svg.find("#1 team 1: viewer<"), std::string::npos);
	EXPECT_NE(svg.find("Carol &lt;&amp;&gt; &quot;x&quot;?" "?<"), std::string::npos);
	EXPECT_EQ(svg.find("<&>"), std::string::npos);
	EXPECT_NE(svg.find("#3 team 2: wall<"), std::string::npos);
	EXPECT_NE(svg.find("#4 team 2: flash<"), std::string::npos);
	EXPECT_NE(svg.find("#5 team 1: teammate<"), std::string::npos);
	EXPECT_NE(svg.find("#6 team 2: sent, leak<"), std::string::npos);
	EXPECT_NE(svg.find(">bot viewer: withheld"), std::string::npos);
	// One sight line per other player, dashed when withheld.
	EXPECT_EQ(Count(svg, "class=\"sight sent\""), 3u);
	EXPECT_EQ(Count(svg, "class=\"sight withheld\""), 2u);
	EXPECT_EQ(Count(svg, "class=\"sight withheld\" x1"), 2u);
	size_t dashed = svg.find("class=\"sight withheld\"");
	ASSERT_NE(dashed, std::string::npos);
	// Looks only at the rest of the text line that holds the first withheld sight line, so a dash
	// pattern elsewhere, as in the legend, does not count.
	EXPECT_NE(svg.substr(dashed, svg.find('\n', dashed) - dashed).find("stroke-dasharray"), std::string::npos);
}

TEST(TopDownPicture, ReportsWriteFailure)
{
	CSimWorld world;
	std::string error;
	EXPECT_FALSE(WriteTopDownSvg("no-such-dir/sub/picture.svg", world, {}, "t", &error));
	EXPECT_NE(error.find("no-such-dir/sub/picture.svg"), std::string::npos) << error;
	EXPECT_FALSE(WriteTopDownSvg("", world, {}, "t", &error));
	EXPECT_FALSE(error.empty());
}

} // namespace
