#ifndef VRL_VTABLEPATCH_H
#define VRL_VTABLEPATCH_H

// Writes one pointer-sized entry of a vtable, which usually lives in
// read-only memory: the page is made writable for the write and then gets
// back exactly the protection it had. False when the page cannot be made
// writable; the entry is then unchanged.
bool VrlPatchPointer(void** where, void* value);

#endif
