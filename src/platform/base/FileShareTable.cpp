/*
 * Keeps a process-wide list of the opens of each file and decides from it whether another open or
 * a delete is allowed. Access rights are reduced to the share bits they would need, so a conflict
 * is a plain mask test. Each successful TryEnter needs a Leave with the same values; a mutex
 * guards the map.
 */
#include "platform/base/FileShareTable.h"

#include "platform/base/WinFile.h"

namespace pm {
namespace {

// The kinds of access that sharing is about; attribute access conflicts with nothing.
constexpr DWORD kRead = FILE_SHARE_READ;
constexpr DWORD kWrite = FILE_SHARE_WRITE;
constexpr DWORD kDelete = FILE_SHARE_DELETE;

DWORD SharedKinds(DWORD access) {
  DWORD kinds = 0;
  if (access & GENERIC_READ) kinds |= kRead;
  if (access & GENERIC_WRITE) kinds |= kWrite;
  if (access & DELETE) kinds |= kDelete;
  return kinds;
}

// The test runs both ways. A new open for reading and writing against an earlier one that shares
// only reading leaves kWrite over, so it conflicts.
bool Conflicts(DWORD accessA, DWORD shareA, DWORD accessB, DWORD shareB) {
  return (SharedKinds(accessA) & ~shareB) != 0 || (SharedKinds(accessB) & ~shareA) != 0;
}

}  // namespace

FileShareTable& FileShareTable::Instance() {
  static FileShareTable table;
  return table;
}

bool FileShareTable::TryEnter(const FileId& id, DWORD access, DWORD share) {
  // As on Windows, an open for attributes only is neither checked nor recorded.
  if (SharedKinds(access) == 0) return true;
  std::lock_guard<std::mutex> g(lock_);
  std::vector<Open>& opens = opens_[id];
  for (const Open& o : opens) {
    // A conflict needs an earlier open, so this return leaves no empty list behind in the map.
    if (Conflicts(access, share, o.access, o.share)) return false;
  }
  opens.push_back(Open{access, share});
  return true;
}

void FileShareTable::Leave(const FileId& id, DWORD access, DWORD share) {
  if (SharedKinds(access) == 0) return;
  std::lock_guard<std::mutex> g(lock_);
  const auto it = opens_.find(id);
  if (it == opens_.end()) return;
  std::vector<Open>& opens = it->second;
  for (auto o = opens.begin(); o != opens.end(); ++o) {
    // Opens with equal values are interchangeable, so whichever comes first is removed, and only
    // one.
    if (o->access == access && o->share == share) {
      opens.erase(o);
      break;
    }
  }
  if (opens.empty()) opens_.erase(it);
}

bool FileShareTable::DeleteRefused(const FileId& id) const {
  std::lock_guard<std::mutex> g(lock_);
  const auto it = opens_.find(id);
  if (it == opens_.end()) return false;
  for (const Open& o : it->second)
    if (!(o.share & FILE_SHARE_DELETE)) return true;
  return false;
}

}  // namespace pm
