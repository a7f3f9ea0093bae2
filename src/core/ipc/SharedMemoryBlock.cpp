/*
 * Shares a block of memory between processes by name and settles who may use it. The creator
 * writes the header and tags the mutex with its process id; peers map the block after checking
 * that tag. Payload copies and header queries then run under the mutex and test again that the
 * block is in use and its owner alive. The capacity read when the view was mapped, not the
 * header's later value, bounds each copy. Release clears the flag, and for the owner removes the
 * names as well.
 */
#include "core/ipc/SharedMemoryBlock.h"

#include <algorithm>
#include <cstring>

#include "platform/base/FileMapping.h"
#include "platform/base/KernelObject.h"
#include "platform/base/LastError.h"
#include "platform/base/Mutex.h"
#include "platform/base/Process.h"

namespace {

constexpr const char* kBlockPrefix = "Global\\SharedBrenkData-";
constexpr const char* kMutexPrefix = "Global\\SharedBrenkMutex-";
constexpr std::size_t kInUseOffset = 0;
constexpr std::size_t kCapacityOffset = 4;
constexpr std::size_t kLengthOffset = 8;

// Built byte by byte, so the layout depends on neither the host's byte order nor alignment: 12 01
// 00 00 (hex) gives 0x12 + 0x100 = 274.
DWORD LoadLe32(const BYTE* p) {
  return static_cast<DWORD>(p[0]) | (static_cast<DWORD>(p[1]) << 8) | (static_cast<DWORD>(p[2]) << 16) |
         (static_cast<DWORD>(p[3]) << 24);
}

void StoreLe32(BYTE* p, DWORD v) {
  p[0] = static_cast<BYTE>(v);
  p[1] = static_cast<BYTE>(v >> 8);
  p[2] = static_cast<BYTE>(v >> 16);
  p[3] = static_cast<BYTE>(v >> 24);
}

DWORD MapAccessOf(int access) {
  switch (access) {
    case SharedMemoryBlock::kRead:
      return FILE_MAP_READ;
    case SharedMemoryBlock::kWrite:
      return FILE_MAP_WRITE;
    default:
      return FILE_MAP_READ | FILE_MAP_WRITE;
  }
}

// The header of the block of a name, read through a mapping of its own.
bool PeekHeader(const std::string& name, DWORD& inUse, DWORD& capacity, DWORD& length) {
  HANDLE mapping = OpenFileMappingA(FILE_MAP_READ, FALSE, name.c_str());
  if (!mapping) return false;
  // Maps the header alone, which works whatever capacity the block has and leaves the object's own
  // view untouched.
  const auto* header =
      static_cast<const BYTE*>(MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, SharedMemoryBlock::kHeaderSize));
  if (header) {
    inUse = LoadLe32(header + kInUseOffset);
    capacity = LoadLe32(header + kCapacityOffset);
    length = LoadLe32(header + kLengthOffset);
    UnmapViewOfFile(header);
  }
  CloseHandle(mapping);
  // Only tells whether the mapping had worked; the view is gone by now and must not be read.
  return header != nullptr;
}

}  // namespace

// Holds the block's mutex for a scope when it could be taken.
class SharedMemoryBlock::ScopedLock {
 public:
  // Taking the mutex can fail, so each user has to ask Locked() before touching the block; the
  // destructor gives back only what was taken.
  explicit ScopedLock(SharedMemoryBlock& block) : block_(block), locked_(block.Lock()) {}
  ~ScopedLock() {
    if (locked_) block_.Unlock();
  }
  ScopedLock(const ScopedLock&) = delete;
  ScopedLock& operator=(const ScopedLock&) = delete;
  bool Locked() const { return locked_; }

 private:
  SharedMemoryBlock& block_;
  bool locked_;
};

// Only the mutex is made here. The block itself comes with Create or Open.
SharedMemoryBlock::SharedMemoryBlock(const std::string& name)
    : blockName_(kBlockPrefix + name), mutexName_(kMutexPrefix + name), selfId_(GetCurrentProcessId()) {
  mutex_.Create(mutexName_);
}

SharedMemoryBlock::~SharedMemoryBlock() {
  // Release needs the mutex and may map the block anew, so the mutex is closed last.
  if (owner_) Release();
  Unmap();
  mutex_.Close();
}

bool SharedMemoryBlock::HasBlock() const {
  HANDLE mapping = OpenFileMappingA(FILE_MAP_READ, FALSE, blockName_.c_str());
  if (!mapping) return false;
  CloseHandle(mapping);
  return true;
}

// The tag is the process id that MakeBlock stores beside the mutex and the owner's Release sets to
// 0. The answer thus depends on holding the mutex that has the name now, which is why Create and
// Open look it up again when this says no.
bool SharedMemoryBlock::OwnerAlive() {
  DWORD owner = 0;
  if (!pm::GetMutexTag(mutex_.GetHandle(), &owner)) return false;
  return owner == selfId_ || pm::IsProcessAlive(owner);
}

// The flag alone is not enough: an owner that died without Release leaves it at 1.
bool SharedMemoryBlock::IsLive(const Header& header) { return header.inUse != 0 && OwnerAlive(); }

SharedMemoryBlock::Header SharedMemoryBlock::ReadHeader() const {
  Header header;
  header.inUse = LoadLe32(view_ + kInUseOffset);
  header.capacity = LoadLe32(view_ + kCapacityOffset);
  header.length = LoadLe32(view_ + kLengthOffset);
  return header;
}

void SharedMemoryBlock::WriteField(std::size_t offset, DWORD value) { StoreLe32(view_ + offset, value); }

// Maps twice: first the 12 header bytes to learn the capacity, then the whole, so a capacity of
// 4096 maps 4108 bytes. Overwrites view_ without unmapping it, so the caller must have dropped an
// earlier view.
bool SharedMemoryBlock::MapWhole(DWORD mapAccess) {
  const auto* header = static_cast<const BYTE*>(MapViewOfFile(mapping_, FILE_MAP_READ, 0, 0, kHeaderSize));
  if (!header) return false;
  const DWORD capacity = LoadLe32(header + kCapacityOffset);
  UnmapViewOfFile(header);
  // Refused when the object is smaller than its header claims.
  view_ = static_cast<BYTE*>(
      MapViewOfFile(mapping_, mapAccess, 0, 0, static_cast<std::size_t>(kHeaderSize) + capacity));
  if (!view_) return false;
  // Kept from this one read, so a header changed later cannot widen the range that Read and Write
  // use.
  capacity_ = capacity;
  return true;
}

bool SharedMemoryBlock::Create(DWORD capacity) {
  // Our mutex may be one whose name an owner has removed since (ours included, by an
  // earlier Release): the block's users meet at the mutex that has the name now.
  const bool hasBlock = HasBlock();
  if (!hasBlock || !OwnerAlive()) {
    mutex_.Close();
    mutex_.Create(mutexName_);
  }
  if (hasBlock) {
    // Asked again, because the mutex may have been reopened just above and carry another tag.
    if (OwnerAlive()) return JoinBlock(capacity);
    // A block whose owner died is replaced.
    ScopedLock lock(*this);
    if (!lock.Locked()) return false;
    Unmap();
    // With the old name still there, MakeBlock would get the dead owner's object back and give up.
    pm::DeleteSharedObject(blockName_.c_str());
    return MakeBlock(capacity);
  }
  ScopedLock lock(*this);
  return lock.Locked() && MakeBlock(capacity);
}

// Runs under the mutex.
bool SharedMemoryBlock::MakeBlock(DWORD capacity) {
  const std::size_t total = static_cast<std::size_t>(kHeaderSize) + capacity;
  Unmap();
  // The size is passed in two halves: a capacity of 0xFFFFFFFF makes a total of 0x10000000B, so
  // high 1 and low 0xB.
  mapping_ = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, static_cast<DWORD>(total >> 32),
                                static_cast<DWORD>(total), blockName_.c_str());
  if (!mapping_) return false;
  // An existing object also yields a valid handle; only the last error tells the cases apart, so
  // it is read before any other call can change it.
  if (GetLastError() == ERROR_ALREADY_EXISTS) {
    // Another process made it between our test and now: not ours to set up.
    Unmap();
    return false;
  }
  view_ = static_cast<BYTE*>(MapViewOfFile(mapping_, FILE_MAP_READ | FILE_MAP_WRITE, 0, 0, total));
  if (!view_) {
    Unmap();
    pm::DeleteSharedObject(blockName_.c_str());
    return false;
  }
  std::memset(view_ + kHeaderSize, 0, capacity);
  WriteField(kCapacityOffset, capacity);
  WriteField(kLengthOffset, 0);
  // Written after capacity and length, so the header is filled in before the block is marked
  // valid.
  WriteField(kInUseOffset, 1);
  capacity_ = capacity;
  access_ = kReadWrite;
  owner_ = true;
  // From here on OwnerAlive answers true for peers; before the tag is set they treat the block as
  // having no owner.
  pm::SetMutexTag(mutex_.GetHandle(), selfId_);
  return true;
}

// The block of a live owner: used read-write when the capacity matches.
bool SharedMemoryBlock::JoinBlock(DWORD capacity) {
  if (!mapping_) mapping_ = OpenFileMappingA(FILE_MAP_READ | FILE_MAP_WRITE, FALSE, blockName_.c_str());
  if (!mapping_) return false;
  // MapWhole would overwrite the pointer, and the old view could no longer be unmapped.
  if (view_) {
    UnmapViewOfFile(view_);
    view_ = nullptr;
  }
  if (!MapWhole(FILE_MAP_READ | FILE_MAP_WRITE)) {
    Unmap();
    return false;
  }
  access_ = kReadWrite;
  if (capacity_ != capacity) {
    Unmap();
    return false;
  }
  // A peer's Release may have cleared the flag while the owner lives on; joining puts the block
  // back in use. owner_ is not set here, so a joiner's Release leaves the names in place.
  if (ReadHeader().inUse == 0) WriteField(kInUseOffset, 1);
  return true;
}

// Checks in order that the block exists, its owner lives, it can be mapped and it is in use. Each
// failure after mapping ends in Unmap, so false never leaves a half-opened view.
bool SharedMemoryBlock::Open(int access, bool setInUse) {
  if (access < kRead || access > kReadWrite) return false;
  if (!HasBlock()) return false;
  if (!OwnerAlive()) {
    // Our mutex may be one its owner has removed since: look the name up again.
    mutex_.Close();
    mutex_.Create(mutexName_);
    if (!OwnerAlive()) return false;
  }
  const DWORD mapAccess = MapAccessOf(access);
  Unmap();
  mapping_ = OpenFileMappingA(mapAccess, FALSE, blockName_.c_str());
  if (!mapping_ || !MapWhole(mapAccess)) {
    Unmap();
    return false;
  }
  access_ = access;
  if (ReadHeader().inUse == 0) {
    // Setting the flag needs a writable view, so with kRead a released block is refused even when
    // setInUse is true.
    if (!setInUse || !Writable()) {
      Unmap();
      return false;
    }
    WriteField(kInUseOffset, 1);
  }
  return true;
}

// May be called in any state, also twice. Resetting access_ and capacity_ makes Writable false and
// leaves no stale bound behind.
void SharedMemoryBlock::Unmap() {
  access_ = kNone;
  capacity_ = 0;
  if (view_) UnmapViewOfFile(view_);
  if (mapping_) CloseHandle(mapping_);
  view_ = nullptr;
  mapping_ = nullptr;
}

// When the mutex cannot be taken nothing changes and owner_ stays set, so the call can be
// repeated.
bool SharedMemoryBlock::Release() {
  bool cleared = false;
  {
    ScopedLock lock(*this);
    if (!lock.Locked()) return false;
    // Clearing the flag needs write access; an object without a view, or with a read-only one,
    // maps the block again just for this.
    if (!view_ || !Writable()) {
      Unmap();
      mapping_ = OpenFileMappingA(FILE_MAP_WRITE, FALSE, blockName_.c_str());
      if (mapping_ && MapWhole(FILE_MAP_READ | FILE_MAP_WRITE)) access_ = kWrite;
    }
    if (view_ && ReadHeader().inUse != 0) {
      WriteField(kInUseOffset, 0);
      cleared = true;
    }
    Unmap();
    if (owner_) {
      pm::DeleteSharedObject(blockName_.c_str());
      pm::SetMutexTag(mutex_.GetHandle(), 0);
    }
  }
  if (owner_) {
    // Removed after the scope above has unlocked the mutex. Our handle stays open but no longer
    // belongs to the name, so a later Create has to open the mutex afresh.
    pm::DeleteSharedObject(mutexName_.c_str());
    owner_ = false;
  }
  return cleared;
}

bool SharedMemoryBlock::Exists() const { return HasBlock(); }

// Answers the three public queries through a member pointer, from the view held or else from a
// temporary mapping. A block that is no longer live gives 0, and a view still held on it is
// dropped.
DWORD SharedMemoryBlock::QueryHeader(DWORD Header::*field) {
  if (!HasBlock()) return 0;
  ScopedLock lock(*this);
  if (!lock.Locked()) return 0;
  Header header;
  if (view_) {
    header = ReadHeader();
    header.capacity = capacity_;
  } else if (!PeekHeader(blockName_, header.inUse, header.capacity, header.length)) {
    return 0;
  }
  if (!IsLive(header)) {
    if (view_) Unmap();
    return 0;
  }
  // A length beyond the capacity is cut: length 500 with capacity 100 reports 100.
  header.length = std::min(header.length, header.capacity);
  return header.*field;
}

DWORD SharedMemoryBlock::IsInUse() { return QueryHeader(&Header::inUse); }

DWORD SharedMemoryBlock::GetCapacity() { return QueryHeader(&Header::capacity); }

DWORD SharedMemoryBlock::GetDataLength() { return QueryHeader(&Header::length); }

// Does not lock by itself; the pointer is valid only until the view is unmapped.
BYTE* SharedMemoryBlock::GetPayload() {
  if (!view_ || !IsLive(ReadHeader())) return nullptr;
  return view_ + kHeaderSize;
}

bool SharedMemoryBlock::Write(const void* data, DWORD n) {
  // Data that does not fit is refused whole rather than cut. n of 0 is allowed with a null pointer
  // and empties the block.
  if (!view_ || !Writable() || n > capacity_ || (n > 0 && !data)) return false;
  ScopedLock lock(*this);
  if (!lock.Locked() || !IsLive(ReadHeader())) return false;
  WriteField(kLengthOffset, n);
  if (n > 0) std::memcpy(view_ + kHeaderSize, data, n);
  return true;
}

bool SharedMemoryBlock::Read(void* buffer, DWORD& n) {
  if (!view_) return false;
  ScopedLock lock(*this);
  if (!lock.Locked() || !IsLive(ReadHeader())) {
    n = 0;
    return false;
  }
  // The smallest of the three wins: room 100, length 40 and capacity 64 copy 40 bytes. capacity_
  // is included because the length comes from shared memory.
  n = std::min({n, ReadHeader().length, capacity_});
  if (n > 0) std::memcpy(buffer, view_ + kHeaderSize, n);
  return true;
}
