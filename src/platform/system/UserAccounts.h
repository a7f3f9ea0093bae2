#pragma once
// The user accounts of the computer under the Windows names: the normal accounts are the
// password database's entries with a uid of at least 1000 and a login shell (not one ending
// in "nologin" or "false"), in the database's order. Tests read a passwd-format file instead.

#include <string>

#include "platform/base/LastError.h"
#include "platform/base/Registry.h"
#include "platform/base/WinTypes.h"

using NET_API_STATUS = DWORD;
inline constexpr NET_API_STATUS NERR_Success = 0;
inline constexpr DWORD FILTER_NORMAL_ACCOUNT = 0x0002;
inline constexpr DWORD MAX_PREFERRED_LENGTH = 0xFFFFFFFF;

struct USER_INFO_0 {
  wchar_t* usri0_name;
};

// Level 0 only (else ERROR_INVALID_LEVEL 124), the local computer only (a server name
// other than null or empty: ERROR_NOT_SUPPORTED 50). A preferred length of
// MAX_PREFERRED_LENGTH returns every account; a smaller one returns at least one and up to
// prefMaxLength / 64 of them with ERROR_MORE_DATA (234) while more follow, *resumeHandle
// counting the accounts returned so far. The buffer is freed with NetApiBufferFree.
NET_API_STATUS NetUserEnum(const wchar_t* serverName, DWORD level, DWORD filter, BYTE** buffer, DWORD prefMaxLength,
                           DWORD* entriesRead, DWORD* totalEntries, DWORD* resumeHandle);
NET_API_STATUS NetApiBufferFree(void* buffer);

namespace pm {
// Reads the accounts from a passwd-format file; empty: the system's database (getpwent).
void SetPasswordFile(const std::string& path);
}  // namespace pm
