/*
 * Gathers pushed blocks into packets, held in memory or in files, and hands them out one at a
 * time, oldest first. A packet goes from a pool to current_, then to ready_, then to inTransit_,
 * and back to its pool once releasePacket is called with the token pop gave out. pushLock_ admits
 * one writer and readLock_ one reader, while lock_ guards the shared state for short steps, so
 * slow reads and writes run without it. Where several are held, the order is readLock_, pushLock_,
 * lock_. Files left in the folder by an earlier run are taken over at construction, before the
 * statistics thread starts.
 */
#include "online/OnlineQueue.h"

#include <algorithm>
#include <atomic>
#include <limits>

#include "core/fs/FileHelpers.h"
#include "core/fs/FileOps.h"
#include "core/fs/FileSystem.h"
#include "core/fs/PathText.h"
#include "core/fs/UtilsError.h"
#include "core/log/Logger.h"
#include "core/text/ErrorTexts.h"
#include "platform/base/KernelObject.h"
#include "platform/base/LastError.h"
#include "platform/base/WinFile.h"

namespace {

// Not owned: the queue's owner has to clear this before destroying the queue, as
// OnlineInterface::release does.
std::atomic<OnlineQueue*> g_queue{nullptr};

// Being the largest value, it sorts entries without a number to the end of the listing.
constexpr std::uint64_t kInvalidNumber = std::numeric_limits<std::uint64_t>::max();
constexpr wchar_t kFilePrefix[] = L"file.packet.";

struct Entry {
  std::wstring name;
  std::wstring path;
  bool folder = false;
  bool valid = false;
  std::uint64_t number = kInvalidNumber;
};

// The number after the name's last '.'; false for no digits or more than 64 bits.
bool PacketNumber(const std::wstring& name, std::uint64_t& number) {
  // "file.packet.12" gives 12; a name without a dot is taken as digits from its start.
  const std::size_t dot = name.rfind(L'.');
  const std::wstring digits = dot == std::wstring::npos ? name : name.substr(dot + 1);
  if (digits.empty()) return false;
  std::uint64_t value = 0;
  for (wchar_t c : digits) {
    if (c < L'0' || c > L'9') return false;
    const std::uint64_t d = static_cast<std::uint64_t>(c - L'0');
    // Tested before multiplying, as unsigned overflow would wrap silently: value * 10 + d fits
    // exactly when value <= (max - d) / 10.
    if (value > (std::numeric_limits<std::uint64_t>::max() - d) / 10) return false;
    value = value * 10 + d;
  }
  number = value;
  return true;
}

std::vector<Entry> ListEntries(const std::wstring& folder) {
  std::vector<WIN32_FIND_DATAW> listing;
  ListFolder(listing, folder, L"*");
  std::vector<Entry> entries;
  for (const WIN32_FIND_DATAW& found : listing) {
    Entry e;
    e.name = found.cFileName;
    e.path = m7100::join_path(folder, e.name);
    e.folder = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    e.valid = PacketNumber(e.name, e.number);
    if (!e.valid) e.number = kInvalidNumber;
    entries.push_back(std::move(e));
  }
  // Sorts by value, not by text, so that packet 9 comes before packet 10 and the oldest data is
  // sent first.
  std::stable_sort(entries.begin(), entries.end(),
                   [](const Entry& a, const Entry& b) { return a.number < b.number; });
  return entries;
}

void DeleteEntry(const std::wstring& path) {
  if (::DeleteFileW(path.c_str())) {
    MainLog.WriteLog(0, L"OnlineQueue: %s deleted", path);
    return;
  }
  // Read straight after the failed call, before the logging can change it.
  const DWORD error = ::GetLastError();
  MainLog.WriteLog(0, L"OnlineQueue: %s error - could not delete file (%d %s)", path, static_cast<int>(error),
                   GetLastErrorText());
}

// Moves a found packet file onto the name of the packet that adopts it, replacing; false, the failure logged
// by the error, when the file stays where it is.
bool MoveEntry(const std::wstring& from, const std::wstring& to) {
  try {
    MoveFileOrThrow(CString(from.c_str()), CString(to.c_str()));
    return true;
  } catch (const utils::UtilsError&) {
    return false;
  }
}

// The length of the file's whole blocks (each a u32 of its length - 4, then the bytes);
// the size itself when it cannot be read.
std::uint64_t WholeBlocksLength(HANDLE file, std::uint64_t size) {
  // at is the end of the last whole block. With a size of 30 and two blocks of length 10, it goes
  // 0, 14, 28; no further length word fits in the last 2 bytes, so 28 is returned.
  std::uint64_t at = 0;
  while (at + 4 <= size) {
    LARGE_INTEGER position{};
    position.QuadPart = static_cast<LONGLONG>(at);
    std::uint8_t word[4];
    DWORD got = 0;
    if (!::SetFilePointerEx(file, position, nullptr, FILE_BEGIN) || !::ReadFile(file, word, 4, &got, nullptr) ||
        got != 4) {
      // Returning the full size makes the caller cut nothing, so a read error does not cost data.
      return size;
    }
    // Held in 64 bits so that adding 4 and the position cannot wrap, even for a damaged length
    // word of 0xFFFFFFFF.
    const std::uint64_t length = static_cast<std::uint64_t>(word[0]) | static_cast<std::uint64_t>(word[1]) << 8 |
                                 static_cast<std::uint64_t>(word[2]) << 16 |
                                 static_cast<std::uint64_t>(word[3]) << 24;
    if (at + length + 4 > size) break;
    at += length + 4;
  }
  return at;
}

// Cuts a torn last block off the file; the size afterwards.
std::uint64_t CutTornBlock(const std::wstring& path, std::uint64_t size) {
  HANDLE file = ::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              0, nullptr);
  // A file that cannot be opened for writing keeps its size and is left uncut.
  if (file == INVALID_HANDLE_VALUE) return size;
  const std::uint64_t whole = WholeBlocksLength(file, size);
  if (whole < size) {
    LARGE_INTEGER position{};
    position.QuadPart = static_cast<LONGLONG>(whole);
    if (::SetFilePointerEx(file, position, nullptr, FILE_BEGIN) && ::SetEndOfFile(file)) {
      MainLog.WriteLog(0, L"OnlineQueue: %s cut from %u to %u bytes", path, static_cast<std::uint32_t>(size),
                       static_cast<std::uint32_t>(whole));
      // Changed only after the cut succeeded, so the result matches the file. It is 0 when even
      // the first block was torn, and adoptFiles then deletes the file.
      size = whole;
    }
  }
  ::CloseHandle(file);
  return size;
}

}  // namespace

OnlineQueue* GetOnlineQueue() { return g_queue.load(); }
void SetOnlineQueue(OnlineQueue* queue) { g_queue.store(queue); }

OnlineQueue::OnlineQueue(const OnlineQueueCfg& cfg, bool dataLogger, const std::wstring& folder)
    : dataLogger_(dataLogger),
      limit_(static_cast<std::uint32_t>(cfg.packetLimit)),
      folder_(folder),
      memPool_(dataLogger ? 0 : static_cast<std::size_t>(cfg.memoryPackets), L"mem.packet."),
      trafficIntervalMs_(static_cast<DWORD>(cfg.statisticsIntervalS) * 1000) {
  const std::vector<Entry> entries = ListEntries(folder_);
  // Sized for at least the entries found, so that each leftover file can get a packet: with 10
  // configured and 25 found, the pool is made for 25.
  const std::size_t fileCount = std::max(static_cast<std::size_t>(cfg.filePackets), entries.size());
  filePool_ = std::make_unique<OnlineQueuePacketPool<OnlineQueuePacketFile>>(fileCount,
                                                                              m7100::join_path(folder_, kFilePrefix));
  // Runs without lock_, so it has to come before the traffic thread starts and before the queue is
  // published.
  adoptFiles();
  traffic_.Start([this] { trafficLoop(); });
  std::lock_guard<std::mutex> guard(lock_);
  logStatistics();
}

OnlineQueue::~OnlineQueue() { traffic_.Stop(5000); }

void OnlineQueue::adoptFiles() {
  for (const Entry& e : ListEntries(folder_)) {
    if (e.folder) {
      MainLog.WriteLog(0, L"OnlineQueue: %s is a folder, left as it is", e.path);
      continue;
    }
    // A name without a number counts as size 0 and is deleted below, like an empty file.
    std::uint64_t size = e.valid ? m7100::file_size(e.path) : 0;
    if (size > 0) size = CutTornBlock(e.path, size);
    // Packet sizes are 32-bit, so a larger file is not adopted but deleted.
    OnlineQueuePacket* packet = size > 0 && size <= 0xFFFFFFFFULL ? filePool_->take() : nullptr;
    if (packet == nullptr) {
      DeleteEntry(e.path);
      continue;
    }
    // The pool gives the packet a name of its own; the file is moved onto it unless the two
    // already agree.
    if (packet->name() != e.path && !MoveEntry(e.path, packet->name())) {
      MainLog.WriteLog(0, L"OnlineQueue: %s could not be renamed, kept", e.path);
      packet->setName(e.path);
      // Carries the pool's counter past the kept name: for file.packet.7 it is set to 8.
      filePool_->setCounter(e.number + 1);
    }
    packet->setSize(static_cast<std::uint32_t>(size));
    ready_.push_back(packet);
  }
}

OnlineQueuePacket* OnlineQueue::newPacket(std::size_t n) {
  // Memory packets are tried only for blocks smaller than the limit. If none is free or it cannot
  // be opened, the block goes to a file instead.
  if (n < limit_) {
    if (OnlineQueuePacket* packet = memPool_.take()) {
      if (packet->open(limit_)) return packet;
      memPool_.giveBack(packet);
    }
  }
  if (!m7100::is_dir(folder_)) {
    const m7100::Ret made = CreateDirTree(folder_);
    // Looks again after a failure, since the folder may have come into being in the meantime.
    if (made != 0 && !m7100::is_dir(folder_)) {
      const DWORD error = ::GetLastError();
      MainLog.WriteLog(0, L"OnlineQueue: could not create directory %s (%d %s)", folder_, static_cast<int>(error),
                       GetLastErrorText());
      return nullptr;
    }
  }
  OnlineQueuePacket* packet = filePool_->take();
  if (packet == nullptr) return nullptr;
  if (packet->open(limit_)) return packet;
  filePool_->giveBack(packet);
  return nullptr;
}

void OnlineQueue::giveBack(OnlineQueuePacket* packet) {
  packet->remove();
  returnToPool(packet);
}

// Separate from giveBack so that releasePacket can remove the contents without holding lock_.
void OnlineQueue::returnToPool(OnlineQueuePacket* packet) {
  if (packet->isMem()) {
    memPool_.giveBack(packet);
  } else {
    filePool_->giveBack(packet);
  }
}

// Needs lock_ held. Logging gets rarer while losses go on: after a successful push the threshold
// is 0 and the first loss is logged at once, then the next after 1,000,000 further bytes, then
// 2,000,000, doubling up to 512,000,000. lost_ is set regardless, for the next pop to report.
void OnlineQueue::countLost(std::size_t n) {
  lostBytes_ += static_cast<std::uint32_t>(n);
  lost_ = true;
  if (lostBytes_ < lostThreshold_) return;
  MainLog.WriteLog(0, L"OnlineQueue: memory lost %u bytes", lostBytes_);
  if (lostThreshold_ == 0) {
    lostThreshold_ = 1000000;
  } else if (lostThreshold_ < 500000000) {
    lostThreshold_ *= 2;
  }
  lostBytes_ = 0;
}

OnlineQueuePacket* OnlineQueue::openCurrent(std::size_t n) {
  // Done before taking lock_, so that making a folder or opening a file does not hold up the other
  // methods. A null result is stored too, and the next push tries again.
  OnlineQueuePacket* packet = newPacket(n);
  std::lock_guard<std::mutex> guard(lock_);
  current_ = packet;
  currentSize_ = 0;
  logStatistics();
  return packet;
}

void OnlineQueue::push(const std::vector<std::uint8_t>& block) {
  const std::size_t n = block.size();
  std::lock_guard<std::mutex> pushing(pushLock_);
  OnlineQueuePacket* packet = nullptr;
  {
    std::lock_guard<std::mutex> guard(lock_);
    bytesIn_ += static_cast<std::uint32_t>(n);
    // The pointer stays valid after lock_ is dropped, because pop takes current_ only while it
    // holds pushLock_.
    packet = current_;
  }
  if (packet == nullptr) packet = openCurrent(n);
  while (packet != nullptr) {
    const long long r = packet->write(block);
    {
      std::lock_guard<std::mutex> guard(lock_);
      if (r == static_cast<long long>(n)) {
        currentSize_ += static_cast<std::uint32_t>(n);
        // Makes the next loss be logged at once.
        lostThreshold_ = 0;
        lostBytes_ = 0;
        return;
      }
      // Queued after a failed write as well, since earlier blocks in it may still be readable; pop
      // discards it if it yields nothing.
      ready_.push_back(current_);
      current_ = nullptr;
    }
    // A result of 0 means this packet took nothing, so the block is tried in a new one. Any other
    // short result ends the loop and the block is counted as lost.
    packet = r == 0 ? openCurrent(n) : nullptr;
  }
  std::lock_guard<std::mutex> guard(lock_);
  countLost(n);
}

// Until it is released, the packet in transit is read again by each pop and returned with the same
// token, so an unconfirmed packet can be sent again. A return of 0 means there is nothing to send
// this time.
std::uint64_t OnlineQueue::pop(std::vector<std::uint8_t>& out, bool& queueEmpty, bool& lost) {
  out.clear();
  std::lock_guard<std::mutex> reading(readLock_);
  OnlineQueuePacket* packet = nullptr;
  std::uint64_t token = 0;
  {
    std::unique_lock<std::mutex> pushing(pushLock_, std::defer_lock);
    std::unique_lock<std::mutex> guard(lock_);
    if (inTransit_ == nullptr && ready_.empty() && current_ != nullptr && currentSize_ > 0) {
      // The packet being filled: wait for the block being written into it, if any.
      guard.unlock();
      // lock_ is dropped first because push takes pushLock_ before lock_; the opposite order could
      // deadlock. The state may have changed in between, so it is tested afresh below.
      pushing.lock();
      guard.lock();
    }
    if (inTransit_ == nullptr) {
      if (!ready_.empty()) {
        inTransit_ = ready_.front();
        ready_.pop_front();
        MainLog.WriteLog(1, L"OnlineQueue: pop front %s %u bytes", inTransit_->name(), inTransit_->size());
      } else if (current_ != nullptr && currentSize_ > 0 && pushing.owns_lock()) {
        inTransit_ = current_;
        current_ = nullptr;
        MainLog.WriteLog(1, L"OnlineQueue: pop actual %s %u bytes", inTransit_->name(), inTransit_->size());
      }
      if (inTransit_ != nullptr) {
        // Changes only when a new packet enters transit, which makes tokens of earlier packets
        // stale.
        ++transitToken_;
        readFailures_ = 0;
      }
    }
    // Tells only that no packet is being filled; ready_ is not looked at.
    queueEmpty = current_ == nullptr;
    lost = lost_;
    // A loss is reported to one pop only, even if that pop returns no packet.
    lost_ = false;
    packet = inTransit_;
    token = transitToken_;
  }
  if (packet == nullptr) return 0;
  // Read without lock_, so pushes go on meanwhile; readLock_ keeps releasePacket from removing the
  // packet during the read.
  const bool read = packet->read(out);
  std::lock_guard<std::mutex> guard(lock_);
  if (!read) {
    // The packet stays in transit for another try until it has failed kMaxReadFailures times in a
    // row.
    if (++readFailures_ < kMaxReadFailures) return 0;
    MainLog.WriteLog(0, L"OnlineQueue: %s unreadable, dropped", packet->name());
    countLost(packet->size());
    giveBack(packet);
    inTransit_ = nullptr;
    return 0;
  }
  readFailures_ = 0;
  if (out.empty()) {
    // A packet that reads as empty is dropped, and counts as a loss only if it claimed to hold
    // bytes.
    if (packet->size() > 0) countLost(packet->size());
    giveBack(packet);
    inTransit_ = nullptr;
    return 0;
  }
  bytesOut_ += packet->size();
  return token;
}

bool OnlineQueue::releasePacket(std::uint64_t token) {
  // Only pop and release change the packet in transit, and both hold the read lock.
  std::lock_guard<std::mutex> reading(readLock_);
  OnlineQueuePacket* packet = nullptr;
  {
    std::lock_guard<std::mutex> guard(lock_);
    // A late confirmation of an earlier packet ends here and leaves the present one alone.
    if (inTransit_ == nullptr || token != transitToken_) return false;
    packet = inTransit_;
  }
  MainLog.WriteLog(1, L"OnlineQueue: return %s", packet->name());
  // Removed before it returns to the pool, so the pool cannot hand it out while its contents still
  // exist.
  packet->remove();
  std::lock_guard<std::mutex> guard(lock_);
  returnToPool(packet);
  inTransit_ = nullptr;
  logStatistics();
  return true;
}

bool OnlineQueue::isInTransit(std::uint64_t token) const {
  std::lock_guard<std::mutex> guard(lock_);
  return inTransit_ != nullptr && token == transitToken_;
}

std::uint64_t OnlineQueue::totalSize() const {
  std::lock_guard<std::mutex> guard(lock_);
  // Uses currentSize_ because push may be writing to the packet outside lock_. The packet in
  // transit is not counted.
  std::uint64_t total = current_ != nullptr ? currentSize_ : 0;
  for (const OnlineQueuePacket* packet : ready_) total += packet->size();
  return total;
}

// Needs lock_ held. Each packet should be either free or in use, so the sums must agree: 4 memory
// and 10 file packets with 3 in use leave 11 free. A mismatch is logged at level 0 instead of 1.
void OnlineQueue::logStatistics() {
  const int totalMem = static_cast<int>(memPool_.total());
  const int totalFile = static_cast<int>(filePool_->total());
  const int used = static_cast<int>(ready_.size()) + (current_ ? 1 : 0) + (inTransit_ ? 1 : 0);
  const int freeMem = static_cast<int>(memPool_.freeCount());
  const int freeFile = static_cast<int>(filePool_->freeCount());
  const bool ok = totalMem + totalFile == used + freeMem + freeFile;
  MainLog.WriteLog(ok ? 1 : 0,
                   L"OnlineQueue: totalMem = %d, totalFile = %d, total = %d, used = %d, freeMem = %d, freeFile = %d, "
                   L"free = %d, total2 = %d, %s",
                   totalMem, totalFile, totalMem + totalFile, used, freeMem, freeFile, freeMem + freeFile,
                   used + freeMem + freeFile, ok ? L"ok" : L"error");
}

void OnlineQueue::trafficLoop() {
  do {
    std::uint32_t in = 0;
    std::uint32_t out = 0;
    {
      std::lock_guard<std::mutex> guard(lock_);
      // Swapping with zero reads and resets the counter in one locked step, so each line covers
      // just the time since the last one.
      std::swap(in, bytesIn_);
      std::swap(out, bytesOut_);
    }
    MainLog.WriteLog(0, L"OnlineQueue: bytes in = %d, bytes out = %d", in, out);
  } while (traffic_.Wait(trafficIntervalMs_) == WAIT_TIMEOUT);
}
