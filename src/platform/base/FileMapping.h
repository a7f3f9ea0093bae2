#pragma once
// Named memory shared between processes: the page-file backed file mappings of the
// Windows platform over POSIX shared memory. A name "Global\X" (or "Local\X", or a bare
// "X") becomes the object "/pm-X", characters other than letters, digits, '-', '_' and
// '.' becoming '_'; objects are created with owner-only permissions (0600). When the
// environment holds PM_SHARED_NAMESPACE (letters, digits, '-', '_'), the name becomes
// "/pm-<namespace>-X": the programs that meet must share it, and a test gives its own
// programs a namespace of their own, apart from whatever else runs on the machine.
//
// Unlike a Windows mapping, which goes when its last handle closes, a POSIX object stays
// until it is removed by name (pm::DeleteSharedObject); its users decide when.
//
// A view never reaches beyond the object's current size: MapViewOfFile asks for the size
// first and refuses a view that would not fit, so a header that lies about the size of
// its own block cannot make a reader touch memory past the end.

#include <cstddef>
#include <string>

#include "platform/base/WinTypes.h"

inline constexpr DWORD PAGE_READONLY = 0x02;
inline constexpr DWORD PAGE_READWRITE = 0x04;
inline constexpr DWORD FILE_MAP_WRITE = 0x0002;
inline constexpr DWORD FILE_MAP_READ = 0x0004;
inline constexpr DWORD FILE_MAP_ALL_ACCESS = 0x000F001F;

// Only page-file backed mappings (file INVALID_HANDLE_VALUE) with a name exist here;
// anything else fails with ERROR_NOT_SUPPORTED. The attributes are not used. An existing
// object of that name is opened instead, with ERROR_ALREADY_EXISTS set although the call
// succeeds, and keeps its size; a new one sets ERROR_SUCCESS.
HANDLE CreateFileMappingA(HANDLE file, void* attributes, DWORD protect, DWORD maximumSizeHigh,
                          DWORD maximumSizeLow, const char* name);
// Null with ERROR_FILE_NOT_FOUND when no object of that name exists.
HANDLE OpenFileMappingA(DWORD desiredAccess, BOOL inheritHandle, const char* name);
// A view of bytes (0: the whole object) from the offset. Null with ERROR_ACCESS_DENIED when
// the view asks to write through a read-only handle and with ERROR_INVALID_PARAMETER when
// it does not fit the object's current size.
void* MapViewOfFile(HANDLE mapping, DWORD desiredAccess, DWORD offsetHigh, DWORD offsetLow,
                    std::size_t bytes);
// FALSE with ERROR_INVALID_ADDRESS for an address that is not the start of a view.
BOOL UnmapViewOfFile(const void* address);

inline constexpr DWORD ERROR_INVALID_ADDRESS = 487;

namespace pm {

// The POSIX name of a Windows object name (see above); empty for an empty name.
std::string SharedObjectName(const char* name);
// Removes the name of a shared object (file mapping or named mutex); those who have it
// open keep using it. FALSE with ERROR_FILE_NOT_FOUND when no object has that name.
BOOL DeleteSharedObject(const char* name);

}  // namespace pm
