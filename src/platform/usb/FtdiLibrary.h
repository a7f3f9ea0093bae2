#pragma once
// Run-time loading of the library the FT_ calls run on (libftdi1), in the way the
// program loads the vendor's driver: load the library, then ask for each FT_ entry by
// name. An entry is handed out only when every libftdi1 function it needs resolved, so
// a library that lacks one leaves the entries that need it missing.
//
// The FT_ calls use the library loaded last; load and free it while no device is open.

namespace pm {

inline constexpr const char* kFtdiLibraryName = "libftdi1.so.2";

class FtdiLibrary;

// Null, with the last error ERROR_MOD_NOT_FOUND and the loader's reason in the platform
// log, when the library cannot be loaded.
FtdiLibrary* LoadFtdiLibrary(const char* fileName = kFtdiLibraryName);
// The FT_ call of that name (for example "FT_OpenEx"); null with the last error
// ERROR_PROC_NOT_FOUND when the name is unknown or a function it needs is missing.
void* GetFtdiProc(FtdiLibrary* library, const char* entryName);
void FreeFtdiLibrary(FtdiLibrary* library);

// A backend of the FT_ calls inside the program (the software board of the tests): a
// library of that name is then not opened from disc, and its entries come from getProc
// (null for an unknown name). A null getProc removes the name.
using FtdiProcLookup = void* (*)(const char* entryName);
void RegisterFtdiBackend(const char* name, FtdiProcLookup getProc);

}  // namespace pm
