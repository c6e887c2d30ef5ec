#ifndef VRL_TOPDOWNPICTURE_H
#define VRL_TOPDOWNPICTURE_H

// A top-down picture (x to the right, y up) of one client's view of a
// moment in a match: the map's boxes coloured by class, every player as a
// marker with its name, the viewer highlighted, and for every other player
// whether it went to the viewer's client or why it was withheld, with a
// sight line from the viewer (dashed when withheld). Written as SVG.

#include <string>
#include <vector>

class CSimWorld;

enum PictureState
{
	PICTURE_SENT,         // "sent": passed the wall test
	PICTURE_TEAMMATE,     // "teammate": sent, never hidden
	PICTURE_WALL,         // "wall": withheld by the line-of-sight test
	PICTURE_FLASH,        // "flash": withheld, the viewer is fully flashed
	PICTURE_BOT_VIEWER,   // "bot viewer": withheld, a bot's client gets no players
	PICTURE_WITHHELD,     // "withheld": any other reason
};

struct PicturePlayer
{
	int iSlot = 0;
	std::string strName;          // shown escaped; any text is safe
	int iTeam = 0;
	float vecOrigin[3] = { 0, 0, 0 };
	float vecAbsMins[3] = { 0, 0, 0 };  // absolute box; all zero: a 32x32 square around the origin
	float vecAbsMaxs[3] = { 0, 0, 0 };
	bool bViewer = false;         // one player should be the viewer; its state is not shown
	PictureState eState = PICTURE_SENT;
	std::string strNote;          // optional extra text under the label (e.g. "leak")
};

// The short label of a state ("sent", "wall", ...).
const char* PictureStateLabel(PictureState state);
bool PictureStateWithheld(PictureState state);

// The SVG document as text.
std::string BuildTopDownSvg(const CSimWorld& world, const std::vector<PicturePlayer>& players, const char* title);

// Writes the SVG to path. On failure returns false with a message naming
// the path and the cause in *error, or on stderr when error is null.
bool WriteTopDownSvg(const char* path, const CSimWorld& world, const std::vector<PicturePlayer>& players,
	const char* title, std::string* error = nullptr);

#endif
