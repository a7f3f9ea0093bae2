#pragma once
// The program's start-up: the command line, the folders, the main log and the settings;
// then either a batch measurement without any window (a project on the command line) or
// the interactive start. ExitInstance gives the process exit code.

#include <cstdint>

#include "app/KT9CCommandLineInfo.h"

class CKT9App {
 public:
  CKT9App() = default;

  // The start-up sequence; always false (the program runs no message loop of its own).
  bool InitInstance(int argc, const char* const* argv);
  int ExitInstance() const { return exitCode_; }
  // A project on the command line: a batch measurement ran (or failed) instead of the
  // interactive start.
  bool IsBatch() const { return !commandLine_.pathProject.IsEmpty(); }
  const KT9CCommandLineInfo& GetCommandLine() const { return commandLine_; }

 private:
  void OpenMainLog();
  void RunBatch();

  KT9CCommandLineInfo commandLine_;
  std::int32_t exitCode_ = 0;
};
