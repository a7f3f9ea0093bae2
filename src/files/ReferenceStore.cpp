/*
 * Keeps a file of reference blocks reachable by item id. Reading loads the index into a map once,
 * after which a block is found by map lookup and one seek. Writing runs the other way: a
 * placeholder offset first, then the blocks with their start positions noted, and last the index
 * and its real offset. Both directions share the one file object and the one map.
 */
#include "files/ReferenceStore.h"

bool ReferenceStore::Open(const wchar_t* path) {
  index_.clear();
  if (!file_.OpenRead(path)) return false;
  std::uint64_t indexOffset = 0;
  if (!file_.ReadU64(indexOffset)) return false;
  const std::int64_t size = file_.Size();
  if (size < 0) return false;
  if (indexOffset >= static_cast<std::uint64_t>(size)) return true;
  if (!file_.SeekBegin(static_cast<std::int64_t>(indexOffset))) return false;
  // Each entry takes 12 bytes, so an index at 100 in a file of 124 bytes gives entries at 100 and
  // 112. A repeated id keeps the offset read last.
  for (std::int64_t at = static_cast<std::int64_t>(indexOffset); at < size; at += 12) {
    std::uint32_t id = 0;
    std::uint64_t offset = 0;
    if (!file_.ReadU32(id) || !file_.ReadU64(offset)) {
      index_.clear();
      return false;
    }
    index_[id] = offset;
  }
  return true;
}

void ReferenceStore::Close() { file_.Close(); }

m7100::Stream* ReferenceStore::SeekBlock(std::uint32_t id) {
  const auto it = index_.find(id);
  if (it == index_.end() || !file_.IsOpen()) return nullptr;
  const std::int64_t size = file_.Size();
  if (size < 0 || it->second >= static_cast<std::uint64_t>(size)) return nullptr;
  return file_.SeekBegin(static_cast<std::int64_t>(it->second)) ? &file_ : nullptr;
}

bool ReferenceStore::Create(const wchar_t* path) {
  index_.clear();
  // Reserves the 8 bytes that WriteIndex fills in later, so the first block starts at offset 8.
  return file_.Create(path) && file_.SeekBegin(0) && file_.WriteU64(0);
}

m7100::Stream* ReferenceStore::BeginBlock(std::uint32_t id) {
  if (!file_.IsOpen() || index_.count(id) != 0) return nullptr;
  const std::int64_t position = file_.Tell();
  if (position < 0) return nullptr;
  // The block starts at the current position, so the previous block must be completely written
  // before this call.
  index_[id] = static_cast<std::uint64_t>(position);
  return &file_;
}

bool ReferenceStore::WriteIndex() {
  const std::int64_t position = file_.Tell();
  bool ok = position >= 0;
  for (const auto& [id, offset] : index_) ok = ok && file_.WriteU32(id) && file_.WriteU64(offset);
  // The offset goes in last, after all entries were written; position was taken before them and so
  // points at the first one.
  ok = ok && file_.SeekBegin(0) && file_.WriteU64(static_cast<std::uint64_t>(position)) && file_.Flush();
  file_.Close();
  return ok;
}
