#pragma once
// Named mutexes shared between processes: CreateMutexA over a robust, recursive,
// process-shared pthread mutex that lives in a POSIX shared-memory object of its own
// (named as the file mappings are, see FileMapping.h; owner-only permissions). Beside the
// mutex the object holds one 32-bit tag that every process opening it sees (its users
// keep the process id of whoever answers for what the mutex guards there).
//
// As on Windows the mutex belongs to a thread and may be taken again by it; a thread or
// process that ends while holding it leaves it abandoned: the next wait takes it at once
// and returns WAIT_ABANDONED, the mutex being consistent again. WaitForSingleObject
// accepts a handle of this kind; a finite wait returns WAIT_TIMEOUT when it runs out.

#include "platform/base/KernelObject.h"
#include "platform/base/WinTypes.h"

inline constexpr DWORD WAIT_ABANDONED = 0x00000080;
inline constexpr DWORD ERROR_NOT_OWNER = 288;

// Only named mutexes exist here (a null or empty name fails with ERROR_NOT_SUPPORTED);
// the attributes are not used. An existing mutex of that name is opened, with
// ERROR_ALREADY_EXISTS set although the call succeeds; a new one sets ERROR_SUCCESS.
HANDLE CreateMutexA(void* attributes, BOOL initialOwner, const char* name);
// FALSE with ERROR_NOT_OWNER when the calling thread does not hold the mutex.
BOOL ReleaseMutex(HANDLE mutex);

namespace pm {

// The tag kept beside the mutex (0 in a new one). FALSE with ERROR_INVALID_HANDLE for a
// handle that is not a named mutex.
BOOL GetMutexTag(HANDLE mutex, DWORD* tag);
BOOL SetMutexTag(HANDLE mutex, DWORD tag);

}  // namespace pm
