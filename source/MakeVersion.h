#ifndef VRL_SRC_MAKEVERSION_H
#define VRL_SRC_MAKEVERSION_H

// The name of an interface in another version: name's last two characters
// (one for versions below 10) replaced by version in decimal; out holds
// strlen(name) + 1 bytes. A version outside 0 to 99 leaves out as it is.
void MAKEVERSION(int version, char* out, const char* name);

#endif
