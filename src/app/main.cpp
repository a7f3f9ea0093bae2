// Panel Mirror: application software of the KT9 (M7100) portable vibration analyser.

#include <clocale>
#include <cstdio>
#include <cstring>

#include "app/CKT9App.h"
#include "core/log/Logger.h"
#include "core/text/Version.h"
#include "platform/base/TextCodec.h"
#include "platform/system/CrashDump.h"
#include "platform/system/SessionEndWatcher.h"

namespace {

void PrintVersion() {
  std::printf("%s %s (built %s)\n", pm::WideToUtf8(AppName()).c_str(), pm::WideToUtf8(AppVersionText()).c_str(),
              pm::WideToUtf8(AppBuildDate()).c_str());
}

}  // namespace

int main(int argc, char** argv) {
  std::setlocale(LC_CTYPE, "C.UTF-8");
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--version") == 0) {
      PrintVersion();
      return 0;
    }
  }
  // Before any thread starts: the end of the session arrives as signals the main window
  // reads, and a crash leaves its record in the log folder.
  pm::BlockSessionEndSignals();
  pm::InstallCrashDumpHandler();
  CKT9App app;
  app.InitInstance(argc, argv);
  // The main log lives to the end of the process; every thread has ended here, so its
  // file is closed rather than left to the exit.
  MainLog.CloseFile();
  return app.ExitInstance();
}
