#include "platform/system/UserAccounts.h"

#include <pwd.h>
#include <stdio.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

#include "platform/base/TextCodec.h"

namespace {

// getpwent walks one database position for the whole process.
std::mutex& DatabaseLock() {
  static std::mutex lock;
  return lock;
}

std::string& PasswordFile() {
  static std::string path;
  return path;
}

bool IsNormalAccount(const passwd& entry) {
  if (entry.pw_uid < 1000 || entry.pw_shell == nullptr || entry.pw_shell[0] == '\0') return false;
  const std::string shell = entry.pw_shell;
  return !shell.ends_with("nologin") && !shell.ends_with("false");
}

std::vector<std::wstring> NormalAccounts() {
  std::lock_guard<std::mutex> guard(DatabaseLock());
  std::vector<std::wstring> names;
  if (!PasswordFile().empty()) {
    FILE* file = std::fopen(PasswordFile().c_str(), "re");
    if (file == nullptr) return names;
    while (const passwd* entry = ::fgetpwent(file)) {
      if (IsNormalAccount(*entry)) names.push_back(pm::Utf8ToWide(entry->pw_name));
    }
    std::fclose(file);
    return names;
  }
  ::setpwent();
  while (const passwd* entry = ::getpwent()) {
    if (IsNormalAccount(*entry)) names.push_back(pm::Utf8ToWide(entry->pw_name));
  }
  ::endpwent();
  return names;
}

// One block: the USER_INFO_0 array, then the names it points at.
BYTE* PackAccounts(const std::vector<std::wstring>& names, std::size_t first, std::size_t count) {
  std::size_t bytes = count * sizeof(USER_INFO_0);
  for (std::size_t i = 0; i < count; ++i) bytes += (names[first + i].size() + 1) * sizeof(wchar_t);
  BYTE* block = static_cast<BYTE*>(std::malloc(bytes == 0 ? 1 : bytes));
  if (block == nullptr) return nullptr;
  auto* infos = reinterpret_cast<USER_INFO_0*>(block);
  auto* text = reinterpret_cast<wchar_t*>(block + count * sizeof(USER_INFO_0));
  for (std::size_t i = 0; i < count; ++i) {
    const std::wstring& name = names[first + i];
    std::memcpy(text, name.c_str(), (name.size() + 1) * sizeof(wchar_t));
    infos[i].usri0_name = text;
    text += name.size() + 1;
  }
  return block;
}

}  // namespace

NET_API_STATUS NetUserEnum(const wchar_t* serverName, DWORD level, DWORD, BYTE** buffer, DWORD prefMaxLength,
                           DWORD* entriesRead, DWORD* totalEntries, DWORD* resumeHandle) {
  if (buffer == nullptr || entriesRead == nullptr || totalEntries == nullptr) return ERROR_INVALID_PARAMETER;
  *buffer = nullptr;
  *entriesRead = 0;
  *totalEntries = 0;
  if (serverName != nullptr && serverName[0] != L'\0') return ERROR_NOT_SUPPORTED;
  if (level != 0) return ERROR_INVALID_LEVEL;
  const std::vector<std::wstring> names = NormalAccounts();
  const std::size_t first = resumeHandle != nullptr ? std::min<std::size_t>(*resumeHandle, names.size()) : 0;
  std::size_t count = names.size() - first;
  if (prefMaxLength != MAX_PREFERRED_LENGTH) count = std::min<std::size_t>(count, std::max<DWORD>(prefMaxLength / 64, 1));
  BYTE* block = PackAccounts(names, first, count);
  if (block == nullptr) return ERROR_NOT_ENOUGH_MEMORY;
  *buffer = block;
  *entriesRead = static_cast<DWORD>(count);
  *totalEntries = static_cast<DWORD>(names.size() - first);
  const bool more = first + count < names.size();
  if (resumeHandle != nullptr) *resumeHandle = more ? static_cast<DWORD>(first + count) : 0;
  return more ? static_cast<NET_API_STATUS>(ERROR_MORE_DATA) : NERR_Success;
}

NET_API_STATUS NetApiBufferFree(void* buffer) {
  std::free(buffer);
  return NERR_Success;
}

namespace pm {

void SetPasswordFile(const std::string& path) {
  std::lock_guard<std::mutex> guard(DatabaseLock());
  PasswordFile() = path;
}

}  // namespace pm
