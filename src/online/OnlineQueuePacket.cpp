/*
 * Stores pushed blocks back to back and hands them out in one piece, from a vector reserved in
 * advance or from a file. A packet is opened, written until it answers 0, read and removed. The
 * file kind closes its handle when full and opens the file again once read needs it. Its byte
 * count is held in memory and not asked of the file, so for a file that already exists setSize
 * must give the count before read can return its bytes.
 */
#include "online/OnlineQueuePacket.h"

#include "core/log/Logger.h"
#include "core/text/ErrorTexts.h"
#include "platform/base/KernelObject.h"
#include "platform/base/LastError.h"
#include "platform/base/WinFile.h"

namespace {

void LogError(const wchar_t* format, const std::wstring& name, std::uint32_t count) {
  // Fetched before the logging call, since later system calls may replace the code.
  const DWORD error = ::GetLastError();
  MainLog.WriteLog(0, format, name, count, static_cast<int>(error), GetLastErrorText());
}

}  // namespace

bool OnlineQueuePacketMem::open(std::uint32_t limit) {
  limit_ = limit;
  bytes_.clear();
  try {
    // Reserving the whole limit makes a lack of memory show here and not in the middle of a push,
    // and spares write from moving the bytes.
    bytes_.reserve(limit);
  } catch (const std::exception& e) {
    MainLog.WriteLog(0, L"OnlineQueue: %s error - could not open %u bytes (%hs)", name_, limit, e.what());
    return false;
  }
  MainLog.WriteLog(1, L"OnlineQueue: %s opened", name_);
  return true;
}

long long OnlineQueuePacketMem::write(const std::vector<std::uint8_t>& block) {
  // The sum must stay below the limit: with a limit of 1024 and 1000 bytes held, a block of 23
  // fits and one of 24 is refused. A block as large as the limit does not fit even an empty
  // packet.
  if (static_cast<std::uint64_t>(bytes_.size()) + block.size() >= limit_) return 0;
  bytes_.insert(bytes_.end(), block.begin(), block.end());
  return static_cast<long long>(block.size());
}

bool OnlineQueuePacketMem::read(std::vector<std::uint8_t>& out) {
  out = bytes_;
  return true;
}

OnlineQueuePacketFile::~OnlineQueuePacketFile() { close(); }

void OnlineQueuePacketFile::close() {
  if (file_ == INVALID_HANDLE_VALUE) return;
  ::CloseHandle(file_);
  file_ = INVALID_HANDLE_VALUE;
}

bool OnlineQueuePacketFile::open(std::uint32_t limit) {
  // A reused packet may still hold the handle of its former file. CREATE_ALWAYS then empties a
  // file that already bears the new name.
  close();
  limit_ = limit;
  count_ = 0;
  file_ = ::CreateFileW(name_.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, 0,
                        nullptr);
  if (file_ == INVALID_HANDLE_VALUE) {
    const DWORD error = ::GetLastError();
    MainLog.WriteLog(0, L"OnlineQueue: %s error - could not open (%d %s)", name_, static_cast<int>(error),
                     GetLastErrorText());
    return false;
  }
  MainLog.WriteLog(1, L"OnlineQueue: %s opened", name_);
  return true;
}

long long OnlineQueuePacketFile::write(const std::vector<std::uint8_t>& block) {
  // Only the size before the block counts: with a limit of 1024 and 1000 bytes held, a block of
  // 500 is taken whole, and the next call finds 1500 and answers 0.
  if (count_ >= limit_) {
    close();
    return 0;
  }
  const auto n = static_cast<DWORD>(block.size());
  DWORD written = 0;
  // A short write counts as a failure too; count_ then stays at the blocks written whole.
  if (file_ == INVALID_HANDLE_VALUE || !::WriteFile(file_, block.data(), n, &written, nullptr) || written != n) {
    LogError(L"OnlineQueue: %s error - could not write %u bytes (%d %s)", name_, n);
    return -1;
  }
  count_ += n;
  return n;
}

bool OnlineQueuePacketFile::read(std::vector<std::uint8_t>& out) {
  out.clear();
  // An empty packet is a successful read and needs no file.
  if (count_ == 0) return true;
  // A packet that never filled up still has its writing handle, which serves for reading as well.
  if (file_ == INVALID_HANDLE_VALUE) {
    file_ = ::CreateFileW(name_.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file_ == INVALID_HANDLE_VALUE) {
      const DWORD error = ::GetLastError();
      MainLog.WriteLog(0, L"OnlineQueue: %s error - could not open for reading (%d %s)", name_,
                       static_cast<int>(error), GetLastErrorText());
      return false;
    }
    MainLog.WriteLog(1, L"OnlineQueue: %s opened for reading", name_);
  }
  out.resize(count_);
  DWORD got = 0;
  LARGE_INTEGER start{};
  // The handle may stand at the end after writes or an earlier read, so rewinding makes a repeated
  // read return the same bytes. On failure it is closed, and the next attempt opens the file
  // afresh.
  if (!::SetFilePointerEx(file_, start, nullptr, FILE_BEGIN) || !::ReadFile(file_, out.data(), count_, &got, nullptr) ||
      got != count_) {
    LogError(L"OnlineQueue: %s error - could not read %u bytes (%d %s)", name_, count_);
    out.clear();
    close();
    return false;
  }
  MainLog.WriteLog(1, L"OnlineQueue: %s %d bytes was read", name_, static_cast<int>(count_));
  return true;
}

void OnlineQueuePacketFile::remove() {
  // The handle must go first: it was opened without delete sharing, so DeleteFileW would fail. A
  // file that is already missing counts as deleted.
  close();
  count_ = 0;
  if (!::DeleteFileW(name_.c_str())) {
    const DWORD error = ::GetLastError();
    if (error != ERROR_FILE_NOT_FOUND) {
      MainLog.WriteLog(0, L"OnlineQueue: %s error - could not delete file (%d %s)", name_, static_cast<int>(error),
                       GetLastErrorText());
      return;
    }
  }
  MainLog.WriteLog(1, L"OnlineQueue: %s deleted", name_);
}
