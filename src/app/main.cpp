// Panel Mirror: application software of the KT9 (M7100) portable vibration analyser.

#include <clocale>
#include <cstdio>
#include <cstring>

#include "app/CKT9App.h"
#include "core/fs/AppPaths.h"
#include "core/log/Logger.h"
#include "core/text/Version.h"
#include "platform/base/TextCodec.h"

namespace {

void PrintVersion() {
  std::printf("%s %s\n", pm::WideToUtf8(AppName()).c_str(), pm::WideToUtf8(AppVersionText()).c_str());
}

void PrintCapabilities() {
  std::printf(
      "This build has no pages or dialogs yet. What it holds so far:\n"
      "  - the platform base: strings and formatting, text encodings, time, threads and events,\n"
      "    files, folders and volumes\n"
      "  - the core services: logging, worker threads, crash-safe file operations, INI and text\n"
      "    files, the bearing database, the calibration check, number and date texts\n"
      "  - binary streams and chunks, the JSON layer, the measurement definition, units, sensors,\n"
      "    signal sets and transforms, project items and data files, the text catalogue\n"
      "  - the settings store: the settings file with its sections, profiles and merges\n"
      "  - the data buffers of measurements: records, values, trends, conditions, references\n"
      "  - the folder layout of the work folder; route projects: the project folder with safe\n"
      "    save and recovery, tree order and check, alarm levels and item limits, tree editing\n"
      "  - signal-analysis building blocks: FFT and filters, windows, averaging, statistics\n"
      "  - the window and drawing layer, the theme, colour schemes, the skin, labels and\n"
      "    double-buffered and layer windows (no pages yet)\n"
      "Run `make test` to exercise them.\n");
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
  CKT9App app;
  app.InitInstance(argc, argv);
  if (!app.IsBatch()) {
    PrintVersion();
    const AppPaths& paths = AppPaths::Get();
    std::printf("Work folder: %s\nData folder: %s\n", pm::WideToUtf8(paths.WorkRoot).c_str(),
                pm::WideToUtf8(paths.DataDir).c_str());
    PrintCapabilities();
  }
  // The main log lives to the end of the process; every thread has ended here, so its
  // file is closed rather than left to the exit.
  MainLog.CloseFile();
  return app.ExitInstance();
}
