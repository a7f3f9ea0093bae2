#pragma once
// The program's start-up: the command line, the folders, the main log and the settings;
// then either a batch measurement without any window (a project on the command line), the
// unattended on-line unit without any window ("-online"), or the interactive start with the main window as the one instance of the program. After the
// main window closed it starts a restart or a pending update, or logs the user off.
// ExitInstance gives the process exit code.

#include <cstdint>
#include <memory>
#include <string>

#include "app/KT9CCommandLineInfo.h"

namespace pm {
class InstanceLock;
class SdlDisplay;
}  // namespace pm

class BearDtbReader;

class CKT9App {
 public:
  // The log folder is trimmed when it holds more than kLogMaxBytes or kLogMaxEntries, down to
  // kLogKeepBytes and kLogKeepEntries.
  static constexpr std::uint64_t kLogMaxBytes = 500000000;
  static constexpr std::uint64_t kLogKeepBytes = 250000000;
  static constexpr std::size_t kLogMaxEntries = 500;
  static constexpr std::size_t kLogKeepEntries = 250;

  CKT9App();
  ~CKT9App();

  // The start-up sequence; always false (the program runs no message loop of its own).
  bool InitInstance(int argc, const char* const* argv);
  int ExitInstance() const { return exitCode_; }
  // A project on the command line: a batch measurement ran (or failed) instead of the
  // interactive start.
  bool IsBatch() const { return !commandLine_.pathProject.IsEmpty(); }
  const KT9CCommandLineInfo& GetCommandLine() const { return commandLine_; }

  // Deletes the oldest entries of the log folder, files and folders, while it is over the
  // limits. Sizes count whether the delete succeeded or not.
  static void TrimLogFolder(const std::wstring& folder);
  // The settings file and the merge file on the data volume's root, each taken in and then
  // deleted from the volume. The current settings file is kept as its ".backup" first, so
  // that a volume file that does not load falls back to it.
  static void ImportSettingsFromDisc(const std::wstring& root);
  static void MergeSettingsFromDisc(const std::wstring& root);
  // Fills a fresh data folder from the program's "work" folder, never over a file.
  static void FillFreshDataFolder(const std::wstring& programWorkFolder, const std::wstring& dataFolder);

 private:
  void OpenMainLog();
  void RunBatch();
  // Exit code 0 after the on-line system's stop request, 1 when the unit could not be set up.
  void RunOnline();
  void RunInteractive();
  void AfterMainWindow(pm::InstanceLock& lock);

  KT9CCommandLineInfo commandLine_;
  std::int32_t exitCode_ = 0;
  // The bearing database of the bearing searches (the AC point dialog, the calculator),
  // from the interactive start to the program's end.
  std::unique_ptr<BearDtbReader> bearings_;
};
