#ifndef VRL_CTRANSMITVIEW_H
#define VRL_CTRANSMITVIEW_H

class CPlayer;

// What the transmit check needs of one viewer in every pair he is asked
// about: worked out at his first pair of a generation and kept for the
// others. A generation ends with every server frame and with every event
// the core is told of (a join, a leave, a flash, a command, an answer, a
// new slot table), so a view only spans calls between which the engine
// runs nothing but transmit checks; the calls' order does not matter.
class CTransmitView
{
public:
	enum
	{
		SEND_ALL,  // every player goes to this client
		SEND_NONE, // no player does
		TEST_EACH, // each target is tested in turn
	};

	unsigned m_uGeneration; // generation it was made in; 0 before the first
	int m_iVerdict;
	CPlayer* m_pEyes;       // whose sight decides: the viewer or the player he watches
	int m_iTeam;            // team of m_pEyes
	bool m_bFlashEndsLater; // m_pEyes's recorded flash lasts beyond now
	bool m_bLines;          // the members below are filled

	// The viewer's side of every line, as the wall test first needs it.
	int m_iPing;
	float m_flTargetTime;   // how far ahead his targets are predicted
	float m_vecStart[3];    // where his lines to current corners start
	float m_vecEye[3];      // his predicted eye
};

// The generation now running; never 0.
extern unsigned g_uTransmitGeneration;

// Ends the running generation: every view is made again at its next pair.
void VrlForgetTransmitViews();

// A binding's note of the viewer record it last found for the transmit
// check, under its own key for him; cleared when a generation ends.
extern const void* g_pLastViewerKey;
extern CPlayer* g_pLastViewer;

#endif
