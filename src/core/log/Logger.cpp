/*
 * Writes log lines to a ring of numbered files, going on to the next when one is full. Each write
 * takes a LineScope, rotates if needed, builds the line in pendingLine_ and hands it to Flush,
 * which opens the file on demand and flushes every line. A failed open or write is recorded and,
 * for loggers other than MainLog, reported to MainLog; the file is then tried again later. The
 * lock covers all this shared state, and the busy flag stops a write that starts inside another on
 * the same thread.
 */
#include "core/log/Logger.h"

#include <map>
#include <tuple>
#include <utility>

#include "core/fs/PathText.h"
#include "core/text/ErrorTexts.h"
#include "core/text/TextConversion.h"
#include "core/text/TextHelpers.h"
#include "platform/base/CrtFile.h"
#include "platform/base/InputWatch.h"
#include "platform/base/LastError.h"
#include "platform/base/PlatformLogSink.h"
#include "platform/base/WinFile.h"
#include "platform/base/WinTime.h"

namespace {

// Never destroyed (see MainLog in the header). The file needs no closing at exit:
// every line has been flushed.
union MainLogStorage {
  constexpr MainLogStorage() : logger() {}
  // A union does not destroy its members, so this empty body keeps the logger usable while other
  // static objects are being destroyed.
  ~MainLogStorage() {}
  Logger logger;
};
MainLogStorage g_mainLog;  // constant-initialised: the constructor is constexpr

void AppendLogTimeStamp(std::string& out) {
  SYSTEMTIME t;
  GetLocalTime(&t);
  const pm::FormatArg args[] = {t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond, t.wMilliseconds};
  pm::FormatNarrowAppend(out, "%04d/%02d/%02d %02d:%02d:%02d.%03d;", args, std::size(args));
}

// Cuts the text to at most maxUnits UTF-16 code units, never inside a character.
void CutToUtf16Units(std::wstring& text, std::size_t maxUnits) {
  // An element takes at most two units, so a text this short fits without counting.
  if (text.size() * 2 <= maxUnits) return;
  std::size_t units = 0;
  for (std::size_t k = 0; k < text.size(); ++k) {
    units += static_cast<std::uint32_t>(text[k]) > 0xFFFF ? 2 : 1;
    // With a limit of 3, two letters and a character above 0xFFFF count 1, 2, 4: the text is cut
    // to the two letters, although one unit is left unused.
    if (units > maxUnits) {
      text.resize(k);
      return;
    }
  }
}

bool IsSeparator(wchar_t c) { return c == L'/' || c == L'\\'; }

// Creates the folder and every missing parent, from the top down. On failure gives the
// folder that could not be created and the error code.
bool CreateFolderTree(const CString& folder, CString& failed, DWORD& code) {
  const std::wstring& path = folder.str();
  // For "/var/log" the levels are "/var" and "/var/log". Starting at 1 keeps a leading separator
  // from giving an empty level.
  for (std::size_t end = 1; end <= path.size(); ++end) {
    if (end < path.size() && !IsSeparator(path[end])) continue;
    const std::wstring level = path.substr(0, end);
    if (GetFileAttributesW(level.c_str()) != INVALID_FILE_ATTRIBUTES) continue;
    // Another process may create the folder between the test and this call, which is as good as
    // creating it here.
    if (!CreateDirectoryW(level.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
      code = GetLastError();
      failed = CString(level);
      return false;
    }
  }
  return true;
}

std::uint64_t LastWriteTime(const CString& fileName, bool& exists) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  exists = GetFileAttributesExW(fileName, GetFileExInfoStandard, &data) != FALSE;
  return exists ? pm::FileTimeValue(data.ftLastWriteTime) : 0;
}

}  // namespace

Logger& MainLog = g_mainLog.logger;

struct Logger::RepeatTable {
  struct Entry {
    bool written = false;  // a tick of 0 is a valid tick, so it cannot mark "never"
    DWORD tick = 0;
    DWORD suppressed = 0;
  };
  std::map<std::wstring, Entry> entries;
};

// Defined here because the table's type is complete only in this file.
void Logger::RepeatTableDeleter::operator()(RepeatTable* table) const { delete table; }

// Holds the lock for one write and marks the logger busy. Inactive (the write is
// skipped) when the logger has no file family or the thread is already writing a line.
class Logger::LineScope {
 public:
  // The lock is taken in the initialiser list, so busy_ is read under it; a true value can only
  // come from this same thread.
  explicit LineScope(Logger& log) : log_(log), lock_(&log.lock_, TRUE) {
    active_ = !log_.busy_ && !log_.base_.IsEmpty();
    if (active_) log_.busy_ = true;
  }
  ~LineScope() {
    // Runs before lock_ is destroyed, so the flag is cleared under the lock. An inactive inner
    // scope leaves it alone, as it belongs to the outer one.
    if (active_) log_.busy_ = false;
  }
  LineScope(const LineScope&) = delete;
  LineScope& operator=(const LineScope&) = delete;
  bool active() const { return active_; }

 private:
  Logger& log_;
  CSingleLock lock_;
  bool active_ = false;
};

Logger::~Logger() { CloseStream(); }

// Goes on with the most recently written file of the family, so a restart appends where the last
// run stopped. Limits below 1 count as 1, and with no file present the family starts at number 1.
void Logger::Open(const CString& path, int linesPerFile, int fileCount) {
  CSingleLock guard(&lock_, TRUE);
  CloseStream();
  linesPerFile_ = linesPerFile < 1 ? 1 : linesPerFile;
  fileCount_ = fileCount < 1 ? 1 : fileCount;
  std::tie(base_, extension_) = SplitExtension(path);

  fileNumber_ = 1;
  bool found = false;
  std::uint64_t newest = 0;
  for (int n = 1; n <= fileCount_; ++n) {
    bool exists = false;
    const std::uint64_t time = LastWriteTime(GetFileName(n), exists);
    // Only a strictly newer time wins, so of files with equal times the lowest number is kept.
    if (exists && (!found || time > newest)) {
      found = true;
      newest = time;
      fileNumber_ = n;
    }
  }
  currentFile_ = GetFileName(fileNumber_);
  // Lines already in the file count towards its limit; otherwise each restart would let it grow by
  // another full quota.
  lineCount_ = CountLines(currentFile_);
  openTried_ = false;
  emptyOnOpen_ = false;

  folder_ = GetFolderPart(path);
  CString failed;
  DWORD code = 0;
  if (!folder_.IsEmpty() && !CreateFolderTree(folder_, failed, code)) {
    MainLog.WriteLog(0, L"%s / 0x%x / %s", FormatString(L"Error while creating directory (%s)", failed), code,
                     GetWinErrorMessage(code));
    MainLog.WriteLog(0, L"Logger: Error while creating logger");
  }
}

int Logger::CountLines(const CString& fileName) const {
  std::FILE* f = _wfsopen(fileName, L"r", _SH_DENYNO);
  if (!f) return 0;
  int lines = 0;
  char block[4096];
  std::size_t n;
  // Counts line ends, so an unfinished last line is left out; a file that cannot be opened counts
  // as 0 lines.
  while ((n = std::fread(block, 1, sizeof block, f)) > 0)
    for (std::size_t k = 0; k < n; ++k) lines += block[k] == '\n';
  std::fclose(f);
  return lines;
}

CString Logger::GetFileName(int number) const {
  if (base_.IsEmpty()) return CString();
  // A base of "app" with extension ".log" and number 2 gives "app_(2).log"; the dot has to come
  // with the extension.
  return FormatString(L"%s_(%d)%s", base_, number, extension_);
}

void Logger::WriteFormatted(int level, const void* bytes, std::size_t count, bool hex, const wchar_t* format,
                            const pm::FormatArg* args, std::size_t argCount) {
  // The lines a user must hear of are written at the first levels; the watch of input
  // handling sees them whether or not a file is open.
  if (this == &MainLog && (level == 0 || level == kDefaultLevel) && pm::WatchingInput() && format) {
    std::wstring text;
    pm::FormatWideAppend(text, format, args, argCount);
    pm::NoteLogLine(text);
  }
  LineScope line(*this);
  if (!line.active() || !PassesLevel(level)) return;
  RotateIfFull();
  StartStampedLine();
  AppendMessage(format, args, argCount);
  // The bytes follow the message as hex pairs: 1F A0 is appended as " 1f a0 ".
  if (hex && bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    pendingLine_ += ' ';
    for (const auto* p = static_cast<const unsigned char*>(bytes); count > 0; --count, ++p) {
      pendingLine_ += kDigits[*p >> 4];
      pendingLine_ += kDigits[*p & 0xF];
      pendingLine_ += ' ';
    }
  }
  Flush();
}

void Logger::WriteThrottled(int level, const CString& text) {
  // Noted before throttling, so the input watch also sees the repeats that the file leaves out.
  if (this == &MainLog && (level == 0 || level == kDefaultLevel)) pm::NoteLogLine(text.str());
  LineScope line(*this);
  if (!line.active() || !PassesLevel(level)) return;
  if (!repeats_) repeats_.reset(new RepeatTable);
  // The whole text is the key, so a message with a changing number in it counts as a new one each
  // time.
  RepeatTable::Entry& entry = repeats_->entries[text.str()];
  const DWORD now = GetTickCount();
  // The unsigned difference stays right when the tick count wraps: 5 - 0xFFFFFFFB is 10 ms.
  if (entry.written && now - entry.tick <= kRetryMs) {
    ++entry.suppressed;
    return;
  }
  entry.written = true;
  entry.tick = now;
  RotateIfFull();
  StartStampedLine();
  // After three repeats were held back, the next line written starts with "3x " and the count
  // begins again.
  if (entry.suppressed != 0) {
    const pm::FormatArg args[] = {entry.suppressed};
    pm::FormatNarrowAppend(pendingLine_, "%ux ", args, 1);
    entry.suppressed = 0;
  }
  pendingLine_ += TextToUtf8(text).str();
  Flush();
}

// Takes no level, so the text is written whatever the threshold; RecordFailure relies on this to
// report to MainLog.
void Logger::WriteLine(std::string_view text) {
  LineScope line(*this);
  if (!line.active()) return;
  RotateIfFull();
  StartStampedLine();
  pendingLine_ += text;
  Flush();
}

// Writes without a time stamp. The text counts as one line for rotation even when it holds
// several.
void Logger::WriteRaw(std::string_view text) {
  LineScope line(*this);
  if (!line.active() || text.empty()) return;
  RotateIfFull();
  pendingLine_.assign(text);
  Flush();
}

int Logger::GetLevel() {
  CSingleLock guard(&lock_, TRUE);
  return threshold_;
}

void Logger::SetLevel(int level) {
  CSingleLock guard(&lock_, TRUE);
  threshold_ = level;
}

void Logger::SetDefaultLevel(int level) {
  CSingleLock guard(&lock_, TRUE);
  defaultLevel_ = level;
}

bool Logger::IsEnabled(int level) {
  CSingleLock guard(&lock_, TRUE);
  return PassesLevel(level);
}

void Logger::CloseFile() {
  CSingleLock guard(&lock_, TRUE);
  CloseStream();
  // Lets the next write reopen the file at once instead of waiting out the retry time.
  openTried_ = false;
}

void Logger::LogLastError(const CString& text) {
  // Read first, since the calls that follow may change the last error.
  const DWORD code = ::GetLastError();
  WriteLog(0, L"%s Err %d, %s", text, code, GetWinErrorMessage(code));
}

// Lower levels matter more: a threshold of 2 passes 0 to 2 and drops 3. kDefaultLevel stands for
// the level set by SetDefaultLevel.
bool Logger::PassesLevel(int level) const {
  if (level == kDefaultLevel) level = defaultLevel_;
  return level <= threshold_;
}

// The next file is not opened here but by the flush of the line that follows, so that a
// failure to open it is recorded like any other.
void Logger::RotateIfFull() {
  if (lineCount_ < linesPerFile_) return;
  CloseStream();
  // With three files the numbers run 1, 2, 3, 1; emptyOnOpen_ then makes the reused file lose its
  // old lines when it is opened.
  fileNumber_ = fileNumber_ >= fileCount_ ? 1 : fileNumber_ + 1;
  currentFile_ = GetFileName(fileNumber_);
  lineCount_ = 0;
  openTried_ = false;
  emptyOnOpen_ = true;
}

void Logger::StartStampedLine() {
  pendingLine_.clear();
  AppendLogTimeStamp(pendingLine_);
}

void Logger::AppendMessage(const wchar_t* format, const pm::FormatArg* args, std::size_t argCount) {
  formatBuffer_.Empty();
  formatBuffer_.Preallocate(kMaxMessageLength);
  if (format) pm::FormatWideAppend(formatBuffer_.str(), format, args, argCount);
  // Cut before the conversion, so the limit is in UTF-16 units and the UTF-8 line may take more
  // bytes.
  CutToUtf16Units(formatBuffer_.str(), kMaxMessageLength);
  pendingLine_ += TextToUtf8(formatBuffer_).str();
}

void Logger::Flush() {
  if (pendingLine_.empty()) return;
  if (pendingLine_.back() != '\n') pendingLine_ += '\n';
  if (!file_) {
    // After an attempt to open, further lines are dropped until kRetryMs has passed, so a missing
    // disc does not cost an open call per line.
    if (openTried_ && GetTickCount() - lastOpenTick_ <= kRetryMs) {
      errorRecord_.clear();
      return;
    }
    OpenFile(emptyOnOpen_ ? L"w" : L"a");
  }
  errorRecord_.clear();
  const bool fileWasOpen = file_ != nullptr;
  // Flushed per line, so a crash of the process loses no line already counted.
  if (fileWasOpen && std::fwrite(pendingLine_.data(), 1, pendingLine_.size(), file_) == pendingLine_.size() &&
      std::fflush(file_) == 0) {
    ++lineCount_;
    return;
  }
  // Has to come before CloseStream, because closing the file could replace the last error it
  // reads.
  RecordFailure(fileWasOpen);
  CloseStream();
}

void Logger::RecordFailure(bool fileWasOpen) {
  const DWORD code = ::GetLastError();
  AppendLogTimeStamp(errorRecord_);
  const CStringA fileName = TextToUtf8(currentFile_);
  const CStringA message = TextToUtf8(GetWinErrorMessage(code));
  const pm::FormatArg args[] = {fileName, code, message};
  pm::FormatNarrowAppend(errorRecord_,
                         fileWasOpen ? "Error while writing to log file %s: %d, %s\n"
                                     : "Error while opening log file %s: %d, %s\n",
                         args, std::size(args));
  // MainLog cannot report to itself: it is busy with the failing line, so its record stays in
  // errorRecord_.
  if (this != &MainLog) MainLog.WriteLine(errorRecord_);
}

// Shared opening: other programs may read and write the file meanwhile.
void Logger::OpenFile(const wchar_t* mode) {
  currentFile_ = GetFileName(fileNumber_);
  file_ = _wfsopen(currentFile_, mode, _SH_DENYNO);
  lastOpenTick_ = GetTickCount();
  openTried_ = true;
  // Kept set when opening fails, so that a later retry still empties the file after a rotation.
  if (file_) emptyOnOpen_ = false;
}

// Leaves openTried_ as it is, so after a failure the retry delay still holds; callers that want to
// reopen at once reset it themselves.
void Logger::CloseStream() {
  if (!file_) return;
  std::fclose(file_);
  file_ = nullptr;
}

void LogLastError(const CString& text) {
  // Saved before anything else runs that could overwrite it.
  const DWORD code = ::GetLastError();
  LogWinError(code, text);
}

void LogWinError(DWORD code, const CString& text) {
  MainLog.WriteLog(0, L"%s: %d (%s)", text.IsEmpty() ? CString(L"Last error") : text, code,
                   GetWinErrorMessage(code));
}

void FormatLogTimeStamp(CStringA& text) {
  text.Empty();
  AppendLogTimeStamp(text.str());
}

void InstallPlatformLogSink() {
  // The line is passed as an argument, not as the format, so percent signs in it are printed as
  // they stand.
  pm::PlatformLogSink::Set([](const std::wstring& line) { MainLog.WriteLog(0, L"%s", line); });
}

LogSwitches& GetLogSwitches() {
  // Built on the first call, so it can be used from the initialisers of other static objects.
  static LogSwitches switches;
  return switches;
}
