// Route projects: Save and Open of a 5 001-item route against writing and reading the
// same bytes with plain file calls, and the id lookup through the index against a linear
// search.

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "BenchTempFolder.h"
#include "files/ProjectItem.h"
#include "platform/base/TextCodec.h"
#include "projects/ProjectAnalyser.h"

namespace {

// Root, 40 machines of 4 measuring places of 30 measurements each: 5 001 items.
void FillRoute(m7100::ProjectAnalyser& project) {
  project.InitEmpty();
  // Ids run from 1 in the order of appending. A machine with its places and measurements takes 1 +
  // 4 * 31 = 125 of them, so the first machine gets id 2, its first place 3, that place's
  // measurements 4 to 33, and the second machine 127.
  std::uint32_t id = 1;
  ProjectItem root;
  root.id = id++;
  // The root is its own parent: both fields hold 1.
  root.parentId = root.id;
  root.SetName("Plant", 0);
  project.AppendItem(root);
  for (int m = 0; m < 40; ++m) {
    ProjectItem machine;
    machine.node.nodeType = kNodeMachine;
    machine.id = id++;
    machine.parentId = root.id;
    machine.SetName("Machine", 0);
    project.AppendItem(machine);
    for (int p = 0; p < 4; ++p) {
      ProjectItem place;
      place.MakeMeasPlace();
      place.id = id++;
      place.parentId = machine.id;
      place.SetName("Place", 0);
      project.AppendItem(place);
      for (int k = 0; k < 30; ++k) {
        ProjectItem measurement;
        measurement.MakeMeasurement();
        measurement.id = id++;
        measurement.parentId = place.id;
        // Alternates 0 and 1, so 15 of the 30 measurements of a place carry flag value 1.
        measurement.node.measurement.stateFlags = static_cast<std::uint8_t>(k & 1);
        measurement.SetName("Velocity", 0);
        project.AppendItem(measurement);
      }
    }
  }
}

// The saved route on disk together with its raw bytes. The constructor has to save the project
// before it can size and read the script file, whose contents then serve as the payload of the
// plain-file benchmarks. The folder goes away with the object.
struct RouteFolder {
  RouteFolder() {
    folder = MakeBenchFolder();
    wfolder = pm::Utf8ToWide(folder);
    std::filesystem::create_directories(folder + "/Route");
    FillRoute(project);
    project.SaveAs(wfolder, L"Route");
    script = folder + "/Route/script";
    bytes.resize(std::filesystem::file_size(script));
    FILE* file = std::fopen(script.c_str(), "rb");
    // A short read counts as a failure too, so bytes holds either the whole file or nothing.
    if (file == nullptr || std::fread(bytes.data(), 1, bytes.size(), file) != bytes.size()) bytes.clear();
    if (file != nullptr) std::fclose(file);
  }
  ~RouteFolder() { std::filesystem::remove_all(folder); }

  std::string folder;
  std::wstring wfolder;
  std::string script;
  std::vector<char> bytes;
  m7100::ProjectAnalyser project;
};

RouteFolder& Route() {
  // Built on the first call and kept until the program ends, so the benchmarks share one route and
  // its set-up stays outside their timed loops.
  static RouteFolder route;
  return route;
}

void BM_RouteSave(benchmark::State& state) {
  RouteFolder& route = Route();
  for (auto _ : state) {
    if (route.project.Save() != m7100::NoError) state.SkipWithError("save failed");
  }
  // The throughput rests on the script's size as read at set-up, the same figure the plain write
  // and read use, which makes the rates comparable.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * route.bytes.size()));
  state.counters["items"] = static_cast<double>(route.project.GetItemCount());
}
BENCHMARK(BM_RouteSave)->Unit(benchmark::kMillisecond);

// The same bytes with plain calls: open, write, close (durable = with the syncs a safe
// save makes: the file before its rename and its folder after).
void PlainWrite(const std::string& path, const std::vector<char>& bytes, bool durable) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) return;
  // A partial write ends the program as well, since its time would not stand for the full size.
  if (::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) std::abort();
  if (durable) ::fsync(fd);
  ::close(fd);
  if (durable) {
    // Syncing a folder needs a descriptor of its own, and a directory can only be opened for
    // reading.
    const int dir = ::open(std::filesystem::path(path).parent_path().c_str(), O_RDONLY | O_DIRECTORY);
    ::fsync(dir);
    ::close(dir);
  }
}

void BM_PlainWrite(benchmark::State& state) {
  RouteFolder& route = Route();
  const std::string path = route.folder + "/plain";
  for (auto _ : state) PlainWrite(path, route.bytes, state.range(0) != 0);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * route.bytes.size()));
}
BENCHMARK(BM_PlainWrite)->Arg(0)->Arg(1)->ArgName("durable")->Unit(benchmark::kMillisecond);

void BM_RouteOpen(benchmark::State& state) {
  RouteFolder& route = Route();
  // One project object serves all iterations, so every Open after the first works on an object
  // that has already been opened.
  m7100::ProjectAnalyser project;
  for (auto _ : state) {
    if (project.Open(route.wfolder, L"Route", false) != m7100::NoError) state.SkipWithError("open failed");
    benchmark::DoNotOptimize(project.GetItemCount());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * route.bytes.size()));
}
BENCHMARK(BM_RouteOpen)->Unit(benchmark::kMillisecond);

void BM_PlainRead(benchmark::State& state) {
  RouteFolder& route = Route();
  // Allocated once before the loop, which leaves only opening, reading and closing in the measured
  // time.
  std::vector<char> buffer(route.bytes.size());
  for (auto _ : state) {
    FILE* file = std::fopen(route.script.c_str(), "rb");
    if (file == nullptr) {
      state.SkipWithError("open failed");
      // Leaves the loop because the read below needs an open file.
      break;
    }
    benchmark::DoNotOptimize(std::fread(buffer.data(), 1, buffer.size(), file));
    std::fclose(file);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * route.bytes.size()));
}
BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond);

// Lookups of every id in a scattered order, through the index and by a linear search
// (an empty index).
void Lookups(benchmark::State& state, bool withIndex) {
  RouteFolder& route = Route();
  const auto& items = route.project.GetItemList();
  m7100::ProjectAnalyser::IdIndex index;
  if (withIndex) {
    // Maps each id to its position in the item list. Without this loop the index stays empty,
    // which selects the linear search.
    for (std::size_t i = 0; i < items.size(); ++i) index[static_cast<std::int32_t>(items[i]->id)] = i;
  }
  std::vector<std::uint32_t> ids;
  // The step 7919 has no common factor with the 5001 items, so each position comes up exactly
  // once: 0, 2918, 835, 3753 and so on. An item count divisible by 7919 would give position 0
  // every time.
  for (std::size_t i = 0; i < items.size(); ++i) ids.push_back(items[(i * 7919) % items.size()]->id);
  for (auto _ : state) {
    std::size_t sum = 0;
    // Adding up the positions gives every lookup a used result, so the compiler cannot drop the
    // calls.
    for (std::uint32_t id : ids) sum += m7100::ProjectAnalyser::FindItemIndex(id, items, index);
    benchmark::DoNotOptimize(sum);
  }
  // Counts single lookups, 5001 per iteration, so the rate is in lookups per second.
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * ids.size()));
}

void BM_FindItemIndexThroughIndex(benchmark::State& state) { Lookups(state, true); }
void BM_FindItemIndexLinear(benchmark::State& state) { Lookups(state, false); }
BENCHMARK(BM_FindItemIndexThroughIndex);
// A linear search passes 2501 items on average, about 12.5 million for the 5001 lookups of one
// iteration, hence the coarser time unit.
BENCHMARK(BM_FindItemIndexLinear)->Unit(benchmark::kMillisecond);

}  // namespace
