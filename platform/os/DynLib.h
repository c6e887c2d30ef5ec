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

// True when address lies in the image of the module, program or library,
// that holds anchor; VrlIsCodeOfModule only in an executable part of it.
// Null, an address on the heap or in another module is in neither, one in
// the module's data only in the first.
bool VrlIsInModule(const void* address, const void* anchor);
bool VrlIsCodeOfModule(const void* address, const void* anchor);

#endif
