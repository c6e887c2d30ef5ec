/*
 * Constant data pairing client variable names with an expected value, held both as a number and as
 * text, plus a comparison mode; a row's two forms must be changed together.
 */
#include "CCvarBlock.h"

// The GoldSrc default table, in registration order; all must equal.
const DefaultCvar g_DefaultCvars[] = {
	{ "cl_movespeedkey", 0.52f, "0.52", CVAR_MODE_EQUAL },
	{ "cl_pitchspeed",   225.0f, "225", CVAR_MODE_EQUAL },
	{ "cl_showevents",   0.0f,  "0",    CVAR_MODE_EQUAL },
	{ "cl_pmanstats",    0.0f,  "0",    CVAR_MODE_EQUAL },
	{ "cl_lc",           1.0f,  "1",    CVAR_MODE_EQUAL },
	{ "cl_lw",           1.0f,  "1",    CVAR_MODE_EQUAL },
	{ "d_spriteskip",    0.0f,  "0",    CVAR_MODE_EQUAL },
	{ "gl_monolights",   0.0f,  "0",    CVAR_MODE_EQUAL },
	{ "gl_picmip",       0.0f,  "0",    CVAR_MODE_EQUAL },
	{ "s_show",          0.0f,  "0",    CVAR_MODE_EQUAL },
	{ "s_a3d",           0.0f,  "0",    CVAR_MODE_EQUAL },
	{ "lightgamma",      2.5f,  "2.5",  CVAR_MODE_EQUAL },
	{ "texgamma",        2.0f,  "2.0",  CVAR_MODE_EQUAL },
	{ "cl_showerror",    0.0f,  "0",    CVAR_MODE_EQUAL },
};

// Computed from the array's size, so adding or removing a row needs no edit here: the 14 rows
// above give 14.
const int g_iDefaultCvarCount = sizeof(g_DefaultCvars) / sizeof(g_DefaultCvars[0]);
