// The data volume's start-up housekeeping and "Export All", on a work folder of their own
// whose volume stand-in reports 40 % free (below the default 50 % at which obsolete projects
// are cleared, and small enough that nothing is asked):
// - ClearObsoleteData over 1 000 project folders (the analyser, route and run-up folders, each
//   project with a "script" written today, so that every run walks all of them and deletes
//   nothing), against a plain listing of the same folders that reads each "script"'s time;
// - "Export All" of 100 projects (25 in each module folder, 248 KB each) under its progress
//   dialog, against the landed folder copy (CopyDir) of the same module folders, and against
//   the safe copy step alone for each project (what its durability costs);
// - the message latency of the user-interface thread while "Export All" copies: another
//   thread posts a stamped message to a window every millisecond, the dialog's own modal
//   loop dispatches them between its progress messages and paints;
// - the main window started on a volume with 1 000 projects, 100 of them obsolete (the
//   housekeeping deletes those during the start), then a page switch to the launcher.

#include <benchmark/benchmark.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "BenchMainScene.h"
#include "BenchPageWorld.h"
#include "BenchTree.h"
#include "BenchUiLatency.h"
#include "KeyBarScene.h"
#include "core/fs/DataVolume.h"
#include "core/fs/FileOps.h"
#include "platform/base/Clock.h"
#include "platform/base/TextCodec.h"
#include "platform/base/Volumes.h"
#include "platform/base/WinFile.h"
#include "platform/ui/MessageQueue.h"
#include "projects/CopySteps.h"
#include "shell/DiscHousekeeping.h"
#include "shell/FlashDiscTransfers.h"

namespace {

namespace fs = std::filesystem;

constexpr int kClearedProjects = 1000;
constexpr int kExportedProjects = 100;
constexpr int kFreePercent = 40;
constexpr const char* kClearedModules[] = {"KT9analyser", "KT9route", "KT9runup"};
constexpr const char* kExportedModules[] = {"KT9analyser", "KT9octave", "KT9route", "KT9runup"};
// An exported project: its "script" and three measurement files.
constexpr std::size_t kScriptBytes = 8 << 10;
constexpr std::size_t kDataBytes = 80 << 10;
constexpr int kDataFiles = 3;

void WriteBytes(const fs::path& path, std::size_t bytes) {
  std::string block(bytes, '\0');
  for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>((i * 2654435761u) >> 24);
  std::ofstream(path, std::ios::binary).write(block.data(), static_cast<std::streamsize>(block.size()));
}

std::string ProjectName(int i) {
  char name[16];
  std::snprintf(name, sizeof name, "P%04d", i);
  return name;
}

// `count` projects spread over the module folders under root, each with a "script"; the
// first `obsolete` scripts were last written 31 days before the program's clock (which a
// test harness sets), the others at it.
void MakeClearedProjects(const fs::path& root, int count, int obsolete) {
  const auto now = static_cast<std::time_t>((pm::NowUtcFileTime() - pm::kUnixEpochAsFileTime) / 10000000);
  for (int i = 0; i < count; ++i) {
    const fs::path project = root / kClearedModules[i % std::size(kClearedModules)] / ProjectName(i);
    fs::create_directories(project);
    WriteBytes(project / "script", 512);
    const std::time_t written = i < obsolete ? now - 31 * 24 * 3600 : now;
    const timespec times[2] = {{written, 0}, {written, 0}};
    utimensat(AT_FDCWD, (project / "script").c_str(), times, 0);
  }
}

int CountProjects(const fs::path& root) {
  int count = 0;
  std::error_code error;
  for (const char* module : kClearedModules) {
    for (const auto& entry : fs::directory_iterator(root / module, error)) count += entry.is_directory() ? 1 : 0;
  }
  return count;
}

// The program's world (texts, the new look) on its own work folder, with the volume
// stand-in in it (never a labelled volume of the machine).
struct VolumeWorld {
  VolumeWorld() : work(pm::bench::MakePageWorld()) {
    SetTryExternalFlash(false);
    if (work.empty()) return;
    volume = fs::path(WaitForFlashDisc());
    data = fs::path(AppPaths::Get().DataDir);
  }
  std::string work;
  fs::path volume;
  fs::path data;
};

VolumeWorld& GetWorld() {
  static VolumeWorld world;
  return world;
}

pm::DiskSpaceSource FreeShare(int percent) {
  return [percent](const std::string&, pm::DiskSpace& space) {
    space.total = 1000000;
    space.freeToCaller = space.totalFree = static_cast<std::uint64_t>(percent) * 10000;
    return true;
  };
}

// ---- Clearing obsolete projects

// The projects, made once: the clearing deletes none of them.
const VolumeWorld* ClearingWorld() {
  static const bool made = [] {
    if (GetWorld().volume.empty()) return false;
    MakeClearedProjects(GetWorld().volume, kClearedProjects, 0);
    return true;
  }();
  return made ? &GetWorld() : nullptr;
}

void BM_ClearObsoleteData(benchmark::State& state) {
  const VolumeWorld* world = ClearingWorld();
  if (world == nullptr) return state.SkipWithError("no work folder");
  pm::DiskSpaceScope space(FreeShare(kFreePercent));
  for (auto _ : state) ClearObsoleteData();
  if (CountProjects(world->volume) != kClearedProjects) state.SkipWithError("projects were deleted");
  state.counters["projects"] = kClearedProjects;
}
BENCHMARK(BM_ClearObsoleteData)->Unit(benchmark::kMillisecond);

// The reference: each module folder listed, each project's "script" time read and compared.
void BM_ListScriptTimesPlain(benchmark::State& state) {
  const VolumeWorld* world = ClearingWorld();
  if (world == nullptr) return state.SkipWithError("no work folder");
  int old = 0, seen = 0;
  for (auto _ : state) {
    const std::time_t limit = std::time(nullptr) - 30 * 24 * 3600;
    old = seen = 0;
    for (const char* module : kClearedModules) {
      const std::string folder = (world->volume / module).string();
      DIR* dir = opendir(folder.c_str());
      if (dir == nullptr) continue;
      while (const dirent* entry = readdir(dir)) {
        if (entry->d_name[0] == '.') continue;
        struct stat info {};
        const std::string script = folder + "/" + entry->d_name + "/script";
        if (stat(script.c_str(), &info) != 0) continue;
        ++seen;
        old += info.st_mtime < limit ? 1 : 0;
      }
      closedir(dir);
    }
  }
  if (seen != kClearedProjects || old != 0) state.SkipWithError("not every script read");
  state.counters["projects"] = seen;
}
BENCHMARK(BM_ListScriptTimesPlain)->Unit(benchmark::kMillisecond);

// ---- "Export All"

// The local projects, made once.
const VolumeWorld* ExportWorld() {
  static const bool made = [] {
    if (GetWorld().data.empty()) return false;
    for (int i = 0; i < kExportedProjects; ++i) {
      const fs::path project = GetWorld().data / kExportedModules[i % std::size(kExportedModules)] / ProjectName(i);
      fs::create_directories(project);
      WriteBytes(project / "script", kScriptBytes);
      for (int f = 0; f < kDataFiles; ++f) WriteBytes(project / ("meas" + std::to_string(f) + ".dat"), kDataBytes);
    }
    return true;
  }();
  return made ? &GetWorld() : nullptr;
}

constexpr std::int64_t kExportedBytes = std::int64_t{kExportedProjects} * (kScriptBytes + kDataFiles * kDataBytes);

void RemoveExported(const VolumeWorld& world) {
  std::error_code ignored;
  for (const char* module : kExportedModules) fs::remove_all(world.volume / module, ignored);
}

bool AllExported(const VolumeWorld& world) {
  for (int i = 0; i < kExportedProjects; i += 7) {
    const fs::path script = world.volume / kExportedModules[i % std::size(kExportedModules)] / ProjectName(i) / "script";
    std::error_code error;
    if (fs::file_size(script, error) != kScriptBytes) return false;
  }
  return true;
}

// The dialog's modal loop runs as it does for the user: the harness's idle step (which
// would count an empty script) is off while it runs.
class IdleStepOff {
 public:
  IdleStepOff() : saved_(std::move(pm::MessageQueue::Current().idleHook)) {
    pm::MessageQueue::Current().idleHook = nullptr;
  }
  ~IdleStepOff() { pm::MessageQueue::Current().idleHook = std::move(saved_); }
  IdleStepOff(const IdleStepOff&) = delete;
  IdleStepOff& operator=(const IdleStepOff&) = delete;

 private:
  std::function<bool()> saved_;
};

struct ExportScene : pm::bench::KeyBarScene {
  ExportScene() : KeyBarScene(Theme::kPageBackgroundBrush, true) {}
};

// Runs one copy of the local projects onto the volume per iteration (the volume's module
// folders removed before each, untimed), and checks the copies at the end. `copy` is given
// the world and returns false when it failed.
template <class Copy>
void RunCopies(benchmark::State& state, Copy copy) {
  const VolumeWorld* world = ExportWorld();
  if (world == nullptr) return state.SkipWithError("no work folder");
  pm::DiskSpaceScope space(FreeShare(kFreePercent));
  for (auto _ : state) {
    state.PauseTiming();
    RemoveExported(*world);
    state.ResumeTiming();
    if (!copy(*world)) state.SkipWithError("the copy failed");
  }
  if (!AllExported(*world)) state.SkipWithError("projects missing on the volume");
  RemoveExported(*world);
  state.SetBytesProcessed(state.iterations() * kExportedBytes);
}

void BM_ExportAll(benchmark::State& state) {
  ExportScene scene;
  RunCopies(state, [](const VolumeWorld&) {
    IdleStepOff modal;
    return CopyDataFoldersWithProgress();
  });
}
BENCHMARK(BM_ExportAll)->Unit(benchmark::kMillisecond)->UseRealTime();

// The reference: the landed folder copy of each module folder onto the volume.
void BM_FolderCopyOfTheModuleFolders(benchmark::State& state) {
  pm::bench::CountingListener listener;
  RunCopies(state, [&listener](const VolumeWorld& world) {
    for (const char* module : kExportedModules) {
      const std::wstring to = (world.volume / module).wstring();
      if (!CreateDirectoryW(to.c_str(), nullptr) ||
          CopyDir((world.data / module).wstring(), to, &listener) != m7100::NoError)
        return false;
    }
    return true;
  });
}
BENCHMARK(BM_FolderCopyOfTheModuleFolders)->Unit(benchmark::kMillisecond)->UseRealTime();

// The safe copy alone: each project copied by the copy step the export's job runs for it
// (marked until complete, synced), without the job's checks, progress and dialog. What the
// export costs beyond the plain folder copy and what its safety costs apart.
void BM_MarkedCopyOfEachProject(benchmark::State& state) {
  pm::bench::CountingListener listener;
  RunCopies(state, [&listener](const VolumeWorld& world) {
    for (int i = 0; i < kExportedProjects; ++i) {
      const fs::path module = world.volume / kExportedModules[i % std::size(kExportedModules)];
      std::error_code error;
      fs::create_directories(module, error);
      const fs::path source = world.data / kExportedModules[i % std::size(kExportedModules)] / ProjectName(i);
      if (m7100::CopyEntry(source.wstring(), (module / ProjectName(i)).wstring(), &listener, nullptr).code !=
          m7100::NoError)
        return false;
    }
    return true;
  });
}
BENCHMARK(BM_MarkedCopyOfEachProject)->Unit(benchmark::kMillisecond)->UseRealTime();

// A window that takes stamped messages and keeps their latencies while it records.
class StampWindow : public CWnd {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr UINT kStamp = WM_APP + 0x78;

  // Keeps the latencies of messages stamped from now on.
  void Record() {
    since_ = Clock::now();
    recording_ = true;
  }
  void Pause() { recording_ = false; }
  std::vector<double>& Latencies() { return latencies_; }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message != kStamp) return CWnd::WindowProc(message, wParam, lParam);
    const Clock::time_point sent{Clock::duration(static_cast<Clock::rep>(lParam))};
    if (recording_ && sent >= since_) {
      latencies_.push_back(std::chrono::duration<double, std::milli>(Clock::now() - sent).count());
    }
    return 0;
  }

 private:
  Clock::time_point since_;
  bool recording_ = false;
  std::vector<double> latencies_;
};

void BM_UiLatencyWhileExportAllCopies(benchmark::State& state) {
  constexpr std::size_t kMessages = 3000;
  constexpr int kMostExports = 200;
  const VolumeWorld* world = ExportWorld();
  if (world == nullptr) return state.SkipWithError("no work folder");
  pm::DiskSpaceScope space(FreeShare(kFreePercent));
  ExportScene scene;
  StampWindow stamps;
  stamps.CreateEx(0, nullptr, L"", WS_POPUP, CRect(0, 0, 1, 1), nullptr, 0);
  const HWND target = stamps.GetSafeHwnd();
  std::atomic<bool> stop{false};
  std::thread poster([target, &stop] {
    while (!stop) {
      const auto stamp = StampWindow::Clock::now().time_since_epoch().count();
      PostMessage(target, StampWindow::kStamp, 0, static_cast<LPARAM>(stamp));
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  int exports = 0;
  for (auto _ : state) {
    while (stamps.Latencies().size() < kMessages && exports < kMostExports) {
      RemoveExported(*world);
      scene.ui.RunUntilIdle();  // what queued meanwhile is not counted
      stamps.Record();
      {
        IdleStepOff modal;
        if (!CopyDataFoldersWithProgress()) state.SkipWithError("the export failed");
      }
      stamps.Pause();
      ++exports;
    }
  }
  stop = true;
  poster.join();
  scene.ui.RunUntilIdle();
  RemoveExported(*world);
  std::vector<double>& latencies = stamps.Latencies();
  std::sort(latencies.begin(), latencies.end());
  pm::bench::SetLatencyCounters(state, latencies);
  state.counters["messages"] = static_cast<double>(latencies.size());
  state.counters["exports"] = exports;
  stamps.DestroyWindow();
}
BENCHMARK(BM_UiLatencyWhileExportAllCopies)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// ---- The page switch after the start-up housekeeping

void BM_PageSwitchToLauncherAfterHousekeeping(benchmark::State& state) {
  constexpr int kObsolete = 100;
  pm::bench::MainScene scene(
      [](const AppPaths& paths) { MakeClearedProjects(fs::path(paths.FlashDiscDir), kClearedProjects, kObsolete); },
      kFreePercent);
  if (!scene.ok) return state.SkipWithError("no main window");
  const int left = CountProjects(fs::path(AppPaths::Get().FlashDiscDir));
  if (left != kClearedProjects - kObsolete) {
    const std::string text = "the start left " + std::to_string(left) + " projects";
    return state.SkipWithError(text.c_str());
  }
  for (auto _ : state) {
    state.PauseTiming();
    scene.dlg->OpenModule(pm::bench::kBenchModule, CString());
    scene.ui.RunUntilIdle();
    state.ResumeTiming();
    scene.dlg->OpenLauncher();
    scene.ui.RunUntilIdle();
  }
  if (scene.dlg->GetLauncher() == nullptr) state.SkipWithError("the launcher did not come back");
  state.counters["projects_left"] = left;
}
BENCHMARK(BM_PageSwitchToLauncherAfterHousekeeping)->Unit(benchmark::kMillisecond);

}  // namespace
