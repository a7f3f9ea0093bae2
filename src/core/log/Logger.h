#pragma once
// Diagnostic log files. A Logger writes one family of numbered files "<base>_(<n>)<ext>",
// n = 1 .. file count: every line carries a local time stamp, lines are filtered by a
// level, and a file that holds the configured number of lines is followed by the next
// number, which is emptied first (after the last number comes 1). Files are UTF-8 with
// CR LF line ends; every line is flushed when it is written.
//
// A file that cannot be opened or written costs its lines for an hour at a time; the
// failure is recorded and, for every logger but MainLog, written into MainLog. Nothing
// here throws. Lock order: a logger's own lock, then MainLog's.

#include <cstddef>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "platform/base/CString.h"
#include "platform/base/Format.h"
#include "platform/base/Sync.h"
#include "platform/base/WinTypes.h"

class Logger {
 public:
  // Level that stands for the logger's default level.
  static constexpr int kDefaultLevel = -1;
  static constexpr int kMaxMessageLength = 4095;  // UTF-16 units of one formatted message
  static constexpr DWORD kRetryMs = 3600000;      // how long lines are dropped after a failed open

  // Trivial enough for constant initialisation: an unconfigured logger drops its lines.
  constexpr Logger() = default;
  ~Logger();
  Logger(const Logger&) = delete;
  Logger& operator=(const Logger&) = delete;

  // Configures the family (path of the files without number, e.g. "logs/run.log"),
  // continues its newest existing file and creates the folder with its parents. A line
  // limit or file count below 1 counts as 1.
  void Open(const CString& path, int linesPerFile, int fileCount);

  // One stamped line of the formatted message (cut at kMaxMessageLength), when the level passes.
  template <class... A>
  void WriteLog(int level, const wchar_t* format, const A&... args) {
    const pm::FormatArg list[] = {pm::FormatArg(args)..., pm::FormatArg()};
    WriteFormatted(level, nullptr, 0, false, format, list, sizeof...(A));
  }
  // The message, a blank and every byte as "%02x " on one stamped line; a null pointer
  // gives the message alone.
  template <class... A>
  void WriteHex(int level, const void* bytes, std::size_t count, const wchar_t* format, const A&... args) {
    const pm::FormatArg list[] = {pm::FormatArg(args)..., pm::FormatArg()};
    WriteFormatted(level, bytes, count, true, format, list, sizeof...(A));
  }
  // The text at most once an hour per distinct text; the line after suppressed repeats
  // begins with their number: "<n>x <text>".
  void WriteThrottled(int level, const CString& text);
  // A ready UTF-8 text as one stamped line, without level test.
  void WriteLine(std::string_view text);
  void WriteLine(const char* text) { WriteLine(std::string_view(text ? text : "")); }
  // A ready UTF-8 text as a line without stamp and without level test; empty writes nothing.
  void WriteRaw(std::string_view text);
  void WriteRaw(const char* text) { WriteRaw(std::string_view(text ? text : "")); }

  int GetLevel();
  void SetLevel(int level);
  void SetDefaultLevel(int level);
  // Whether a message of that level would be written.
  bool IsEnabled(int level = kDefaultLevel);

  // Closes the file; the next line opens it again at once.
  void CloseFile();
  // "<text> Err <code>, <message>" of the calling thread's last error, at level 0.
  void LogLastError(const CString& text);

 private:
  struct RepeatTable;
  // Deletes out of line, so that the constant-initialisable constructor does not need
  // the table's definition.
  struct RepeatTableDeleter {
    void operator()(RepeatTable* table) const;
  };
  class LineScope;

  void WriteFormatted(int level, const void* bytes, std::size_t count, bool hex, const wchar_t* format,
                      const pm::FormatArg* args, std::size_t argCount);
  bool PassesLevel(int level) const;
  void RotateIfFull();
  void StartStampedLine();
  void AppendMessage(const wchar_t* format, const pm::FormatArg* args, std::size_t argCount);
  void Flush();
  void RecordFailure(bool fileWasOpen);
  void OpenFile(const wchar_t* mode);
  void CloseStream();
  CString GetFileName(int number) const;
  int CountLines(const CString& fileName) const;

  CString folder_;
  CString base_;
  CString extension_;
  CString currentFile_;
  int linesPerFile_ = 0;
  int fileCount_ = 0;
  int lineCount_ = 0;
  int fileNumber_ = 1;
  CString formatBuffer_;
  std::string pendingLine_;
  std::string errorRecord_;
  int threshold_ = 0;
  int defaultLevel_ = 0;
  std::FILE* file_ = nullptr;
  CCriticalSection lock_;
  DWORD lastOpenTick_ = 0;
  bool openTried_ = false;
  // The current file was reached by rotation and is emptied when it is next opened.
  bool emptyOnOpen_ = false;
  // A line is being written: a call that comes back into this logger on the same thread
  // (a platform call that logs) is dropped instead of overwriting the pending line.
  bool busy_ = false;
  std::unique_ptr<RepeatTable, RepeatTableDeleter> repeats_;  // made on the first throttled line
};

// The log of the whole program. Usable from the first instruction on (it drops lines
// until start-up configures it) and never destroyed, so that threads and other objects
// may still log while the program ends.
extern Logger& MainLog;

// What the program logs beyond the level: switched in the settings file ([LOG]), read
// by the parts that write such lines. Set on the user-interface thread at start-up.
struct LogSwitches {
  bool useSendingLogs = false;
  bool logDataHeads = false;
  bool logData = false;
  bool logOpcSaves = false;
  bool logDensity = false;
  bool logLoops = false;
};
LogSwitches& GetLogSwitches();

// "<text>: <code> (<message>)" of the calling thread's last error into MainLog at level 0;
// an empty text reads "Last error".
void LogLastError(const CString& text);
// The same with a given Win32 code.
void LogWinError(DWORD code, const CString& text);
// Replaces the text by the stamp of the current local time, "YYYY/MM/DD hh:mm:ss.mmm;".
void FormatLogTimeStamp(CStringA& text);
// Routes the platform's messages (pm::PlatformLogSink) into MainLog at level 0.
void InstallPlatformLogSink();
