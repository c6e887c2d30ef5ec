/*
 * Draws the boxes of a world and the players in it from above, as one SVG text. BuildTopDownSvg
 * first collects the Extent of everything to be shown, makes a CCanvas from it that turns world
 * units into pixels, and then lets the Append functions add their groups to a single string. Their
 * order is the paint order, as later SVG elements cover earlier ones. Picture and legend read the
 * same style tables, so they agree. WriteTopDownSvg saves the text and reports failures.
 */
#include "TopDownPicture.h"

#include "SimWorld.h"

#include <errno.h>
#include <stdarg.h>
#include <stdio.h>
#include <string.h>

namespace
{

// The values index g_KindStyles and appear in the "kind-" class names; BOX_KINDS is their number
// and has to stay last.
enum BoxKind
{
	BOX_FLOOR,
	BOX_WALL,
	BOX_OVERHEAD,
	BOX_DOOR,
	BOX_ROTATING_DOOR,
	BOX_ENTITY,
	BOX_KINDS,
};

struct KindStyle
{
	const char* pszLegend;
	const char* pszFill;
	const char* pszStroke;
	const char* pszExtra;   // further attributes
};

// Rows follow BoxKind. The last text is put straight after a closing quote, so it starts with a
// blank when not empty, and the legend texts are written unescaped, so they must hold no markup
// characters.
const KindStyle g_KindStyles[BOX_KINDS] = {
	{ "floor (below the players' feet)", "#eeeae2", "#d8d2c6", "" },
	{ "wall (worldspawn)", "#6b6b6b", "#3f3f3f", "" },
	{ "overhead (above the players)", "none", "#8a8a8a", " stroke-dasharray=\"4 3\"" },
	{ "door", "#c8a36a", "#8d6a34", "" },
	{ "rotating door (opaque to the library)", "#a0522d", "#6e3415", "" },
	{ "other entity (the library sees through)", "#8fc1e3", "#3d7fae", " fill-opacity=\"0.8\"" },
};

struct StateStyle
{
	const char* pszLabel;
	const char* pszLegend;
	const char* pszColour;
	bool bWithheld;
};

// Style takes the state's number as the row, so the rows have to follow the order of PictureState.
const StateStyle g_StateStyles[] = {
	{ "sent", "sent: passed the wall test", "#2e9e44", false },
	{ "teammate", "teammate: sent", "#2f6fd6", false },
	{ "wall", "wall: withheld, no line of sight", "#d23c3c", true },
	{ "flash", "flash: withheld, viewer flashed", "#d9a400", true },
	{ "bot viewer", "bot viewer: withheld from a bot", "#8a4fc7", true },
	{ "withheld", "withheld: other reason", "#555555", true },
};
// Taken from the table, so a new row shows up in the legend by itself.
const int STATE_COUNT = (int)(sizeof(g_StateStyles) / sizeof(g_StateStyles[0]));

const char* const VIEWER_COLOUR = "#111111";
// Labels stay readable over walls and lines.
const char* const HALO = " stroke=\"white\" stroke-width=\"3\" stroke-opacity=\"0.85\" paint-order=\"stroke\"";
const char* const VIEWER_RING = "#ffc400";
const float DEFAULT_HALF_WIDTH = 16.0f;
const float FLOOR_STEP = 18.0f;   // a box this little above the lowest feet is walked on, not looked past
const float MAP_PIXELS = 900.0f;  // the longer side of the map area
const float MARGIN = 20.0f;
const float LEFT_MARGIN = 44.0f; // room for the y coordinates
const float TITLE_HEIGHT = 36.0f;
const float LEGEND_WIDTH = 300.0f;

const StateStyle& Style(PictureState state)
{
	// A number outside the table gets the look of PICTURE_WITHHELD.
	int i = (int)state;
	return g_StateStyles[i >= 0 && i < STATE_COUNT ? i : (int)PICTURE_WITHHELD];
}

// One call adds at most 1023 bytes and cuts the rest, so long text such as the collected grid
// labels is added with += instead. The attribute lets the compiler check the arguments against the
// format.
__attribute__((format(printf, 2, 3))) void Append(std::string& out, const char* format, ...)
{
	char buffer[1024];
	va_list args;
	va_start(args, format);
	int n = vsnprintf(buffer, sizeof(buffer), format, args);
	va_end(args);
	// vsnprintf returns the length the whole text would have had, which can exceed the buffer, or
	// a negative number on an error, when nothing is added.
	if (n > 0)
		out.append(buffer, (size_t)n < sizeof(buffer) ? (size_t)n : sizeof(buffer) - 1);
}

// Length of the valid UTF-8 sequence at s (at most left bytes), 0 when invalid.
int Utf8Length(const unsigned char* s, size_t left)
{
	int length = s[0] >= 0xF0 && s[0] <= 0xF4 ? 4 : s[0] >= 0xE0 ? 3 : s[0] >= 0xC2 && s[0] < 0xE0 ? 2 : 0;
	// Checked before the following bytes are read, so a sequence broken off at the end of the text
	// is not read past it.
	if (!length || (size_t)length > left)
		return 0;
	// Following bytes have the form 10xxxxxx: in C3 A9 the lead byte asks for 2, and A9 & C0 is
	// 80.
	for (int i = 1; i < length; i++)
		if ((s[i] & 0xC0) != 0x80)
			return 0;
	return length;
}

// Player names are the clients' own text: markup characters are escaped,
// and control characters and broken UTF-8 (which would make the document
// unreadable) become '?'.
std::string Escape(const char* text)
{
	std::string out;
	// A null text is treated as an empty one.
	if (!text)
		return out;
	size_t size = strlen(text);
	const unsigned char* s = (const unsigned char*)text;
	for (size_t i = 0; i < size; i++)
	{
		unsigned char c = s[i];
		if (c == '&')
			out += "&amp;";
		else if (c == '<')
			out += "&lt;";
		else if (c == '>')
			out += "&gt;";
		else if (c == '"')
			out += "&quot;";
		else if (c == '\'')
			out += "&apos;";
		else if (c < 0x20 || c == 0x7F)
			out += '?';
		else if (c < 0x80)
			out += (char)c;
		else
		{
			int length = Utf8Length(s + i, size - i);
			// Only this one byte is replaced; the scan goes on with the next, which may start a
			// valid character.
			if (!length)
				out += '?';
			else
			{
				out.append(text + i, (size_t)length);
				// Stops on the last byte of the sequence, as the loop's own i++ takes the step
				// past it.
				i += (size_t)length - 1;
			}
		}
	}
	return out;
}

// Has to start zeroed, as with "= {}", because bAny tells whether the limits hold anything yet.
struct Extent
{
	float flMin[2];
	float flMax[2];
	bool bAny;

	void Add(float x, float y)
	{
		// The first point sets all four limits; growing from zero would pull the origin into every
		// picture.
		if (!bAny)
		{
			flMin[0] = flMax[0] = x;
			flMin[1] = flMax[1] = y;
			bAny = true;
			return;
		}
		flMin[0] = x < flMin[0] ? x : flMin[0];
		flMin[1] = y < flMin[1] ? y : flMin[1];
		flMax[0] = x > flMax[0] ? x : flMax[0];
		flMax[1] = y > flMax[1] ? y : flMax[1];
	}
};

// Player box in absolute coordinates; a zero box stands for a default one.
void PlayerBox(const PicturePlayer& p, float* mins, float* maxs)
{
	// All six numbers must be exactly 0 for the default; a box with a single other value is used
	// as given.
	bool zero = true;
	for (int k = 0; k < 3; k++)
		if (p.vecAbsMins[k] != 0.0f || p.vecAbsMaxs[k] != 0.0f)
			zero = false;
	for (int k = 0; k < 3; k++)
	{
		if (zero)
		{
			// 36 up and down, 16 to the sides: an origin of (100, 200, 36) gives 84..116, 184..216
			// and 0..72.
			float half = k == 2 ? 36.0f : DEFAULT_HALF_WIDTH;
			mins[k] = p.vecOrigin[k] - half;
			maxs[k] = p.vecOrigin[k] + half;
		}
		else
		{
			mins[k] = p.vecAbsMins[k] < p.vecAbsMaxs[k] ? p.vecAbsMins[k] : p.vecAbsMaxs[k];
			maxs[k] = p.vecAbsMins[k] < p.vecAbsMaxs[k] ? p.vecAbsMaxs[k] : p.vecAbsMins[k];
		}
	}
}

// Maps world units to pixels with one scale for both axes, so shapes keep their proportions. The
// longer side fills MAP_PIXELS: 1800 x 900 units give a scale of 0.5 and a map of 900 x 450
// pixels.
class CCanvas
{
public:
	CCanvas(const Extent& extent)
	{
		float rangeX = extent.flMax[0] - extent.flMin[0];
		float rangeY = extent.flMax[1] - extent.flMin[1];
		float range = rangeX > rangeY ? rangeX : rangeY;
		// Keeps the division below from meeting zero when the extent is a single point.
		if (range < 1.0f)
			range = 1.0f;
		m_flScale = MAP_PIXELS / range;
		m_flMinX = extent.flMin[0];
		m_flMaxY = extent.flMax[1];
		m_flWidth = rangeX * m_flScale;
		m_flHeight = rangeY * m_flScale;
	}

	float X(float x) const { return LEFT_MARGIN + (x - m_flMinX) * m_flScale; }
	// SVG counts y downwards, so the largest world y is at the top, at pixel 56. With a scale of
	// 0.5, a point 200 units below it lands at 156.
	float Y(float y) const { return TITLE_HEIGHT + MARGIN + (m_flMaxY - y) * m_flScale; }
	float Scale() const { return m_flScale; }
	float MapWidth() const { return m_flWidth; }
	float MapHeight() const { return m_flHeight; }

private:
	float m_flScale;
	float m_flMinX;
	float m_flMaxY;
	float m_flWidth;
	float m_flHeight;
};

// Only "worldspawn" boxes are judged by height, and only when there are players to give one;
// otherwise they are all walls.
BoxKind Classify(const SimBox& box, bool havePlayers, float feet, float head)
{
	if (!strcmp(box.szClass, "worldspawn"))
	{
		// With the lowest feet at -36, a box whose top is at -18 or lower is floor.
		if (havePlayers && box.vecMaxs[2] <= feet + FLOOR_STEP)
			return BOX_FLOOR;
		if (havePlayers && box.vecMins[2] >= head)
			return BOX_OVERHEAD;
		return BOX_WALL;
	}
	// Must come before the prefix test below, which would match this class as well.
	if (!strcmp(box.szClass, "func_door_rotating"))
		return BOX_ROTATING_DOOR;
	if (!strncmp(box.szClass, "func_door", 9))
		return BOX_DOOR;
	return BOX_ENTITY;
}

// Picks the smallest step that divides the range into at most 12 parts: for 2000 units 128 would
// make 15.6, so 256 is taken. Ranges above 49152 get 8192.
float GridStep(float range)
{
	static const float steps[] = { 16, 32, 64, 128, 256, 512, 1024, 2048, 4096 };
	for (float step : steps)
		if (range / step <= 12.0f)
			return step;
	return 8192.0f;
}

void AppendGrid(std::string& svg, const CCanvas& canvas, const Extent& extent)
{
	float range = extent.flMax[0] - extent.flMin[0];
	float rangeY = extent.flMax[1] - extent.flMin[1];
	float step = GridStep(range > rangeY ? range : rangeY);
	svg += "<g class=\"grid\" stroke=\"#e4e4e4\" stroke-width=\"1\">\n";
	float top = canvas.Y(extent.flMax[1]);
	float bottom = canvas.Y(extent.flMin[1]);
	float left = canvas.X(extent.flMin[0]);
	float right = canvas.X(extent.flMax[0]);
	// Collected aside during the line loops, because the labels belong in a group of their own
	// with other attributes.
	std::string labels;
	// The cast cuts towards zero. From -1000 with step 256 the first line is at -768, already
	// inside; from 300 it would be at 256, outside, which the test below skips.
	for (float x = step * (float)(long)(extent.flMin[0] / step); x <= extent.flMax[0]; x += step)
	{
		if (x < extent.flMin[0])
			continue;
		Append(svg, "<line x1=\"%.1f\" y1=\"%.1f\" x2=\"%.1f\" y2=\"%.1f\"/>\n", canvas.X(x), top, canvas.X(x), bottom);
		Append(labels, "<text x=\"%.1f\" y=\"%.1f\" text-anchor=\"middle\">%.0f</text>\n", canvas.X(x), bottom + 12.0f, x);
	}
	for (float y = step * (float)(long)(extent.flMin[1] / step); y <= extent.flMax[1]; y += step)
	{
		if (y < extent.flMin[1])
			continue;
		Append(svg, "<line x1=\"%.1f\" y1=\"%.1f\" x2=\"%.1f\" y2=\"%.1f\"/>\n", left, canvas.Y(y), right, canvas.Y(y));
		Append(labels, "<text x=\"%.1f\" y=\"%.1f\" text-anchor=\"end\">%.0f</text>\n", left - 2.0f, canvas.Y(y) + 3.0f, y);
	}
	svg += "</g>\n<g class=\"grid-labels\" font-size=\"9\" fill=\"#999999\">\n";
	svg += labels;
	svg += "</g>\n";
}

void AppendBoxes(std::string& svg, const CCanvas& canvas, const CSimWorld& world, bool havePlayers, float feet, float head)
{
	// Read only: the world offers its boxes through a non-const accessor.
	const CSimWorld& boxes = world;
	// One pass over the boxes per kind, so floors lie at the bottom and the dashed overhead
	// outlines on top. A kind left out of this list would not be drawn.
	static const BoxKind order[] = { BOX_FLOOR, BOX_WALL, BOX_ENTITY, BOX_DOOR, BOX_ROTATING_DOOR, BOX_OVERHEAD };
	for (BoxKind kind : order)
	{
		const KindStyle& style = g_KindStyles[kind];
		Append(svg, "<g class=\"boxes kind-%d\" fill=\"%s\" stroke=\"%s\" stroke-width=\"1\"%s>\n",
			(int)kind, style.pszFill, style.pszStroke, style.pszExtra);
		for (int i = 0; i < boxes.GetCount(); i++)
		{
			const SimBox* box = boxes.GetBox(i);
			// The same boxes are skipped as in the extent loop of BuildTopDownSvg, apart from the
			// test for the kind.
			if (!box || !box->bActive || box->bMonster || Classify(*box, havePlayers, feet, head) != kind)
				continue;
			float x = canvas.X(box->vecMins[0]);
			// An SVG rectangle starts at its upper left corner, which is the smallest x but the
			// largest y of the box.
			float y = canvas.Y(box->vecMaxs[1]);
			float w = (box->vecMaxs[0] - box->vecMins[0]) * canvas.Scale();
			float h = (box->vecMaxs[1] - box->vecMins[1]) * canvas.Scale();
			// Thin boxes are widened to one pixel so that they stay visible. The title carries the
			// box's index in the world, for finding it again.
			Append(svg, "<rect x=\"%.1f\" y=\"%.1f\" width=\"%.1f\" height=\"%.1f\"><title>%s #%d</title></rect>\n",
				x, y, w < 1.0f ? 1.0f : w, h < 1.0f ? 1.0f : h, Escape(box->szClass).c_str(), i);
			// Only these get their class written on them, centred; the other kinds can be told by
			// colour.
			if (kind == BOX_ENTITY)
				Append(svg, "<text x=\"%.1f\" y=\"%.1f\" font-size=\"9\" fill=\"#1d4e73\"%s text-anchor=\"middle\">%s</text>\n",
					x + w * 0.5f, y + h * 0.5f + 3.0f, HALO, Escape(box->szClass).c_str());
		}
		svg += "</g>\n";
	}
}

void AppendPlayers(std::string& svg, const CCanvas& canvas, const std::vector<PicturePlayer>& players)
{
	const PicturePlayer* viewer = nullptr;
	// The first player marked as viewer is taken; a further one is drawn like any target, by its
	// state.
	for (const PicturePlayer& p : players)
		if (p.bViewer)
		{
			viewer = &p;
			break;
		}

	// Drawn ahead of the players, so that the dots cover the ends of the lines. Without a viewer
	// the group stays empty.
	svg += "<g class=\"sight-lines\" stroke-width=\"1.5\" fill=\"none\">\n";
	if (viewer)
	{
		for (const PicturePlayer& p : players)
		{
			if (&p == viewer)
				continue;
			const StateStyle& style = Style(p.eState);
			Append(svg, "<line class=\"sight %s\" x1=\"%.1f\" y1=\"%.1f\" x2=\"%.1f\" y2=\"%.1f\" stroke=\"%s\"%s/>\n",
				style.bWithheld ? "withheld" : "sent", canvas.X(viewer->vecOrigin[0]), canvas.Y(viewer->vecOrigin[1]),
				canvas.X(p.vecOrigin[0]), canvas.Y(p.vecOrigin[1]), style.pszColour,
				style.bWithheld ? " stroke-dasharray=\"7 5\"" : "");
		}
	}
	svg += "</g>\n<g class=\"players\">\n";
	for (const PicturePlayer& p : players)
	{
		// Compared by address, so two players with the same slot are still told apart.
		bool isViewer = &p == viewer;
		const char* colour = isViewer ? VIEWER_COLOUR : Style(p.eState).pszColour;
		float mins[3], maxs[3];
		PlayerBox(p, mins, maxs);
		float x = canvas.X(p.vecOrigin[0]);
		float y = canvas.Y(p.vecOrigin[1]);
		Append(svg, "<rect x=\"%.1f\" y=\"%.1f\" width=\"%.1f\" height=\"%.1f\" fill=\"%s\" fill-opacity=\"0.25\" stroke=\"%s\"/>\n",
			canvas.X(mins[0]), canvas.Y(maxs[1]), (maxs[0] - mins[0]) * canvas.Scale(), (maxs[1] - mins[1]) * canvas.Scale(),
			colour, colour);
		if (isViewer)
			Append(svg, "<circle cx=\"%.1f\" cy=\"%.1f\" r=\"11\" fill=\"none\" stroke=\"%s\" stroke-width=\"4\"/>\n", x, y, VIEWER_RING);
		Append(svg, "<circle cx=\"%.1f\" cy=\"%.1f\" r=\"6\" fill=\"%s\" stroke=\"white\" stroke-width=\"1.5\"/>\n", x, y, colour);

		// The viewer's own state is not shown, as the states describe what happens to a target.
		std::string label = isViewer ? std::string("viewer") : std::string(Style(p.eState).pszLabel);
		if (!p.strNote.empty())
			label += ", " + p.strNote;
		// 16 pixels to the right clears the viewer's ring, which reaches 11 + 2 = 13 pixels from
		// the centre.
		Append(svg, "<text x=\"%.1f\" y=\"%.1f\" font-size=\"12\" font-weight=\"bold\" fill=\"%s\"%s>%s</text>\n",
			x + 16.0f, y - 3.0f, colour, HALO, Escape(p.strName.c_str()).c_str());
		Append(svg, "<text x=\"%.1f\" y=\"%.1f\" font-size=\"10\" fill=\"%s\"%s>#%d team %d: %s</text>\n",
			x + 16.0f, y + 10.0f, colour, HALO, p.iSlot, p.iTeam, Escape(label.c_str()).c_str());
	}
	svg += "</g>\n";
}

void AppendLegend(std::string& svg, float left, float top, const CCanvas& canvas)
{
	// y is the text baseline of the current row and moves down with each entry; symbols are placed
	// a few pixels above it.
	float y = top;
	Append(svg, "<g class=\"legend\" font-size=\"11\" fill=\"#222222\">\n");
	Append(svg, "<text x=\"%.1f\" y=\"%.1f\" font-size=\"13\" font-weight=\"bold\">Legend</text>\n", left, y);
	y += 20.0f;
	for (int kind = 0; kind < BOX_KINDS; kind++)
	{
		const KindStyle& style = g_KindStyles[kind];
		Append(svg, "<rect x=\"%.1f\" y=\"%.1f\" width=\"18\" height=\"12\" fill=\"%s\" stroke=\"%s\"%s/>\n",
			left, y - 10.0f, style.pszFill, style.pszStroke, style.pszExtra);
		Append(svg, "<text x=\"%.1f\" y=\"%.1f\">%s</text>\n", left + 26.0f, y, style.pszLegend);
		y += 18.0f;
	}
	y += 8.0f;
	Append(svg, "<circle cx=\"%.1f\" cy=\"%.1f\" r=\"8\" fill=\"none\" stroke=\"%s\" stroke-width=\"3\"/>\n", left + 9.0f, y - 4.0f, VIEWER_RING);
	Append(svg, "<circle cx=\"%.1f\" cy=\"%.1f\" r=\"5\" fill=\"%s\"/>\n", left + 9.0f, y - 4.0f, VIEWER_COLOUR);
	Append(svg, "<text x=\"%.1f\" y=\"%.1f\">viewer</text>\n", left + 26.0f, y);
	y += 18.0f;
	for (int i = 0; i < STATE_COUNT; i++)
	{
		const StateStyle& style = g_StateStyles[i];
		// Ends at left + 4, exactly where the dot of radius 5 around left + 9 begins.
		Append(svg, "<line x1=\"%.1f\" y1=\"%.1f\" x2=\"%.1f\" y2=\"%.1f\" stroke=\"%s\" stroke-width=\"1.5\"%s/>\n",
			left - 14.0f, y - 4.0f, left + 4.0f, y - 4.0f, style.pszColour, style.bWithheld ? " stroke-dasharray=\"4 3\"" : "");
		Append(svg, "<circle cx=\"%.1f\" cy=\"%.1f\" r=\"5\" fill=\"%s\"/>\n", left + 9.0f, y - 4.0f, style.pszColour);
		Append(svg, "<text x=\"%.1f\" y=\"%.1f\">%s</text>\n", left + 26.0f, y, style.pszLegend);
		y += 18.0f;
	}
	y += 6.0f;
	Append(svg, "<text x=\"%.1f\" y=\"%.1f\">sight line: solid sent, dashed withheld</text>\n", left, y);
	y += 24.0f;
	// Scale bar of a round length near 100 pixels.
	float units = GridStep(100.0f / canvas.Scale() * 10.0f);
	// GridStep was given ten times the length of 100 pixels and divides it by at most 12. At a
	// scale of 0.5 that is 2000 units, so the bar stands for 256 units and is 128 pixels long.
	float pixels = units * canvas.Scale();
	Append(svg, "<line x1=\"%.1f\" y1=\"%.1f\" x2=\"%.1f\" y2=\"%.1f\" stroke=\"#222222\" stroke-width=\"2\"/>\n",
		left, y, left + pixels, y);
	Append(svg, "<text x=\"%.1f\" y=\"%.1f\">%.0f units</text>\n", left + pixels + 6.0f, y + 4.0f, units);
	y += 20.0f;
	Append(svg, "<text x=\"%.1f\" y=\"%.1f\">top-down: x to the right, y up</text>\n", left, y);
	svg += "</g>\n";
}

} // namespace

// The text is a constant of the style table and must not be freed.
const char* PictureStateLabel(PictureState state)
{
	return Style(state).pszLabel;
}

bool PictureStateWithheld(PictureState state)
{
	return Style(state).bWithheld;
}

std::string BuildTopDownSvg(const CSimWorld& world, const std::vector<PicturePlayer>& players, const char* title)
{
	const CSimWorld& boxes = world;
	Extent extent = {};
	bool havePlayers = !players.empty();
	// The lowest feet and the highest head of all players together; Classify sorts the world's
	// boxes by them.
	float feet = 0.0f, head = 0.0f;
	for (size_t i = 0; i < players.size(); i++)
	{
		float mins[3], maxs[3];
		PlayerBox(players[i], mins, maxs);
		extent.Add(mins[0], mins[1]);
		extent.Add(maxs[0], maxs[1]);
		feet = i == 0 || mins[2] < feet ? mins[2] : feet;
		head = i == 0 || maxs[2] > head ? maxs[2] : head;
	}
	for (int i = 0; i < boxes.GetCount(); i++)
	{
		const SimBox* box = boxes.GetBox(i);
		if (!box || !box->bActive || box->bMonster)
			continue;
		extent.Add(box->vecMins[0], box->vecMins[1]);
		extent.Add(box->vecMaxs[0], box->vecMaxs[1]);
	}
	if (!extent.bAny)
	{
		// With neither players nor boxes, an empty area of 256 x 256 units is drawn.
		extent.Add(-128.0f, -128.0f);
		extent.Add(128.0f, 128.0f);
	}
	// Room for the labels of players at the edge.
	float padX = (extent.flMax[0] - extent.flMin[0]) * 0.04f + 16.0f;
	float padY = (extent.flMax[1] - extent.flMin[1]) * 0.04f + 16.0f;
	// Both pads are worked out beforehand, because Add widens the extent they depend on. A map
	// 1000 units wide gets 56 more on each side.
	extent.Add(extent.flMin[0] - padX, extent.flMin[1] - padY);
	extent.Add(extent.flMax[0] + padX, extent.flMax[1] + padY);

	CCanvas canvas(extent);
	float legendLeft = LEFT_MARGIN + canvas.MapWidth() + 40.0f;
	float width = legendLeft + LEGEND_WIDTH;
	float mapBottom = TITLE_HEIGHT + MARGIN + canvas.MapHeight() + 20.0f;
	// At least 396 pixels, so that the legend fits beside a flat map: its last line lies at 378.
	// Each new kind or state moves that down by 18.
	float height = mapBottom > TITLE_HEIGHT + 360.0f ? mapBottom : TITLE_HEIGHT + 360.0f;

	std::string svg;
	svg.reserve(16384);
	svg += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
	// The viewBox equals the size, so one unit in the drawing is one pixel.
	Append(svg, "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%.0f\" height=\"%.0f\" viewBox=\"0 0 %.0f %.0f\" "
		"font-family=\"DejaVu Sans, Arial, sans-serif\">\n", width, height, width, height);
	// Escaped once for both uses, the document title and the headline.
	std::string escapedTitle = Escape(title ? title : "");
	Append(svg, "<title>%s</title>\n", escapedTitle.c_str());
	Append(svg, "<rect x=\"0\" y=\"0\" width=\"%.0f\" height=\"%.0f\" fill=\"white\"/>\n", width, height);
	Append(svg, "<text x=\"%.1f\" y=\"%.1f\" font-size=\"16\" font-weight=\"bold\" fill=\"#222222\">%s</text>\n",
		MARGIN, TITLE_HEIGHT - 12.0f, escapedTitle.c_str());
	AppendGrid(svg, canvas, extent);
	AppendBoxes(svg, canvas, world, havePlayers, feet, head);
	AppendPlayers(svg, canvas, players);
	AppendLegend(svg, legendLeft, TITLE_HEIGHT + MARGIN + 10.0f, canvas);
	svg += "</svg>\n";
	return svg;
}

// Returns true only when the whole file is written and closed. On failure the message goes to
// error, or to stderr when error is null; on success error is left untouched.
bool WriteTopDownSvg(const char* path, const CSimWorld& world, const std::vector<PicturePlayer>& players,
	const char* title, std::string* error)
{
	std::string message;
	if (!path || !*path)
		message = "top-down picture: no file name given";
	else
	{
		std::string svg = BuildTopDownSvg(world, players, title);
		FILE* file = fopen(path, "wb");
		if (!file)
			message = std::string("top-down picture: cannot create ") + path + ": " + strerror(errno);
		else
		{
			bool written = fwrite(svg.data(), 1, svg.size(), file) == svg.size();
			// Saved at once, as fclose may change errno.
			int writeErrno = errno;
			// Buffered data may reach the disk only now, so a failing close counts as a failed
			// write. If the write had already failed, its reason is kept.
			if (fclose(file) != 0 && written)
			{
				written = false;
				writeErrno = errno;
			}
			if (!written)
				message = std::string("top-down picture: cannot write ") + path + ": " + strerror(writeErrno);
		}
	}
	if (message.empty())
		return true;
	if (error)
		*error = message;
	else
		fprintf(stderr, "%s\n", message.c_str());
	return false;
}
