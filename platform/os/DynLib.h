#ifndef VRL_DYNLIB_H
#define VRL_DYNLIB_H

// Dynamic libraries over dlopen/dlsym or LoadLibraryA/GetProcAddress.
// Handles are opaque; null means failure. Nothing here reports errors.

// Opens a library with every symbol bound at once (RTLD_NOW).
void* VrlDlOpen(const char* path);

// Looks a symbol up in that one library. A null library finds nothing: a
// lookup in the global scope could answer with the caller's own export.
void* VrlDlSym(void* lib, const char* name);

// Closes a library handle; a null handle is ignored.
void VrlDlClose(void* lib);

#endif
