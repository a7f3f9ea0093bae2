#pragma once
// A named, fixed-capacity block of memory shared with other processes of the machine,
// guarded by a named mutex so that writers and readers never see half-written data.
// Names: the block "Global\SharedBrenkData-<name>", the mutex "Global\SharedBrenkMutex-<name>"
// (shared objects "/pm-SharedBrenkData-<name>" ...). Layout, little-endian:
//   0 inUse (4)   1 while valid, 0 after the owner released it
//   4 capacity (4)  payload size, fixed at creation
//   8 length (4)  valid payload bytes of the last write
//  12 payload (capacity)
//
// The owner (whose Create made the block) is answerable for it: its process id is kept
// beside the mutex, its Release and its destructor remove both names, and a block whose
// owner has died counts as released (the next Create replaces it). Headers written by
// other processes are not trusted: a block smaller than its header says is refused, and
// reads never go beyond the capacity actually mapped. Waits for the mutex are limited
// (NamedMutex); an operation that cannot take it fails.
//
// Each object is used by one thread at a time. Operations on a name without a block
// return false or 0 at once, without locking.

#include <cstddef>
#include <string>

#include "core/ipc/NamedMutex.h"
#include "platform/base/WinTypes.h"

class SharedMemoryBlock {
 public:
  static constexpr DWORD kHeaderSize = 12;
  enum Access : int { kRead = 0, kWrite = 1, kReadWrite = 2, kNone = 3 };

  explicit SharedMemoryBlock(const std::string& name);
  ~SharedMemoryBlock();
  SharedMemoryBlock(const SharedMemoryBlock&) = delete;
  SharedMemoryBlock& operator=(const SharedMemoryBlock&) = delete;

  // The owner's call: makes the block (header 1, capacity, 0; zeroed payload) or joins the
  // existing one of a live owner, which must have that capacity.
  bool Create(DWORD capacity);
  // A peer's call. Without setInUse a released block is not opened.
  bool Open(int access, bool setInUse);
  void Unmap();
  // Marks the block released; the owner also removes both names. True when inUse was cleared.
  bool Release();
  bool Exists() const;
  DWORD IsInUse();
  DWORD GetCapacity();
  DWORD GetDataLength();
  // The payload while a view is held and the block is in use; the caller holds Lock while
  // using it.
  BYTE* GetPayload();
  bool Lock() { return mutex_.Lock(); }
  bool Unlock() { return mutex_.Unlock(); }
  bool Write(const void* data, DWORD n);
  // n in: room of the buffer; out: bytes copied, min(n, length, capacity).
  bool Read(void* buffer, DWORD& n);

  int GetAccess() const { return access_; }
  NamedMutex& GetMutex() { return mutex_; }

 private:
  struct Header {
    DWORD inUse = 0;
    DWORD capacity = 0;
    DWORD length = 0;
  };
  class ScopedLock;

  bool HasBlock() const;
  bool OwnerAlive();
  bool IsLive(const Header& header);
  bool MapWhole(DWORD mapAccess);
  bool MakeBlock(DWORD capacity);
  bool JoinBlock(DWORD capacity);
  DWORD QueryHeader(DWORD Header::*field);
  Header ReadHeader() const;
  void WriteField(std::size_t offset, DWORD value);
  bool Writable() const { return access_ == kWrite || access_ == kReadWrite; }

  NamedMutex mutex_;
  std::string blockName_;
  std::string mutexName_;
  HANDLE mapping_ = nullptr;
  BYTE* view_ = nullptr;
  int access_ = kNone;
  DWORD capacity_ = 0;  // of the view held: what was actually mapped
  bool owner_ = false;
  DWORD selfId_;  // this process's id, asked once: the question costs a system call
};
