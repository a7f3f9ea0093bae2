// The advanced balancer's solver and job file against plain references in this program:
// its least-squares step against a plain singular value decomposition of the same
// system, a tolerance estimate (10 000 samples) against 10 000 plain A x - b, and the job
// file's load and save against a plain read and a plain durable write of its bytes.
// A solver draws the estimates' random directions once and keeps them: the first
// estimate of a solver, which draws them, is measured apart.

#include <benchmark/benchmark.h>

#include <Eigen/Dense>
#include <Eigen/SVD>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "BenchTempFolder.h"
#include "analysis/PolarComplex.h"
#include "balancing/AdvBalancerAlgorithm.h"
#include "balancing/AdvBalancerData.h"

namespace {

constexpr int kSize = 8;

// Eight planes, eight points, runs 0 .. 8 from a random influence matrix, and further
// runs up to the count given.
AdvBalancerData MakeJob(int runs) {
  std::mt19937 random(42);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  AdvBalancerSettings settings;
  settings.planes = kSize;
  settings.points = kSize;
  settings.NormalizeSizes();
  AdvBalancerData job;
  job.InitFromSettings(settings);
  for (int r = 0; r < runs; ++r)
    for (int j = 0; j < kSize; ++j) job.SetRunValue(r, j, AdvBalancerRunValue{0, 1.0 + u(random), 180 * u(random), 25.0});
  for (int p = 1; p <= kSize; ++p) job.SetTrialWeight(p, 2.0 + p, 40.0 * p);
  return job;
}

struct SolverScene {
  AdvBalancerAlgorithm solver;
  ComplexVector x;
  Eigen::MatrixXcd a;
  Eigen::VectorXcd b;

  SolverScene() {
    solver.SetJob(MakeJob(kSize + 1), kSize);
    solver.BuildSystem();
    x = solver.LeastSquares();
    const ComplexVector rowMajor = solver.GetMatrixA();
    const ComplexVector vector = solver.GetVectorB();
    a.resize(kSize, kSize);
    b.resize(kSize);
    for (int j = 0; j < kSize; ++j) {
      b[j] = vector[j];
      for (int i = 0; i < kSize; ++i) a(j, i) = rowMajor[j * kSize + i];
    }
  }
};

SolverScene& Scene() {
  static SolverScene scene;
  return scene;
}

void BM_SolverLeastSquares(benchmark::State& state) {
  SolverScene& scene = Scene();
  for (auto _ : state) benchmark::DoNotOptimize(scene.solver.LeastSquares());
}
BENCHMARK(BM_SolverLeastSquares);

void BM_PlainJacobiSvd(benchmark::State& state) {
  SolverScene& scene = Scene();
  for (auto _ : state) {
    const Eigen::JacobiSVD<Eigen::MatrixXcd> svd(scene.a, Eigen::ComputeThinU | Eigen::ComputeThinV);
    Eigen::VectorXcd x = svd.solve(scene.b);
    benchmark::DoNotOptimize(x.data());
  }
}
BENCHMARK(BM_PlainJacobiSvd);

void BM_MassTolerance(benchmark::State& state) {
  SolverScene& scene = Scene();
  for (auto _ : state) benchmark::DoNotOptimize(scene.solver.ComputeMassTolerance(scene.x, 10.0));
}
BENCHMARK(BM_MassTolerance)->Unit(benchmark::kMicrosecond);

void BM_MassToleranceFirst(benchmark::State& state) {
  SolverScene& scene = Scene();
  const AdvBalancerData job = MakeJob(kSize + 1);
  for (auto _ : state) {
    state.PauseTiming();
    auto solver = std::make_unique<AdvBalancerAlgorithm>();
    solver->SetJob(job, kSize);
    solver->BuildSystem();
    state.ResumeTiming();
    benchmark::DoNotOptimize(solver->ComputeMassTolerance(scene.x, 10.0));
    state.PauseTiming();
    solver.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_MassToleranceFirst)->Unit(benchmark::kMicrosecond);

void BM_PlainResiduals(benchmark::State& state) {
  SolverScene& scene = Scene();
  Eigen::VectorXcd x(kSize);
  for (int i = 0; i < kSize; ++i) x[i] = scene.x[i];
  Eigen::VectorXcd r(kSize);
  for (auto _ : state)
    for (int sample = 0; sample < 10000; ++sample) {
      x[sample % kSize] += 1e-9;  // a new x each time, as each sample moves the masses
      r.noalias() = scene.a * x - scene.b;
      benchmark::DoNotOptimize(r.data());
    }
}
BENCHMARK(BM_PlainResiduals)->Unit(benchmark::kMicrosecond);

// ---- The job file: 8 x 8 with 50 runs

struct FileScene {
  std::string folder = MakeBenchFolder();
  std::wstring wfolder = std::filesystem::path(folder).wstring();
  AdvBalancerData job = MakeJob(50);
  std::string bytes;

  FileScene() {
    job.SaveAs(wfolder);
    std::FILE* file = std::fopen((folder + "/script").c_str(), "rb");
    if (file) {
      bytes.resize(64 * 1024);
      bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file));
      std::fclose(file);
    }
  }
  ~FileScene() {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }
};

FileScene& Files() {
  static FileScene scene;
  return scene;
}

void BM_JobLoad(benchmark::State& state) {
  FileScene& scene = Files();
  AdvBalancerData job;
  for (auto _ : state)
    if (job.Load(scene.wfolder) != m7100::NoError) state.SkipWithError("load failed");
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * scene.bytes.size()));
}
BENCHMARK(BM_JobLoad)->Unit(benchmark::kMicrosecond);

void BM_PlainRead(benchmark::State& state) {
  FileScene& scene = Files();
  std::string buffer(scene.bytes.size(), '\0');
  const std::string path = scene.folder + "/script";
  for (auto _ : state) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
      state.SkipWithError("open failed");
      break;
    }
    benchmark::DoNotOptimize(std::fread(buffer.data(), 1, buffer.size(), file));
    std::fclose(file);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * scene.bytes.size()));
}
BENCHMARK(BM_PlainRead)->Unit(benchmark::kMicrosecond);

void BM_JobSave(benchmark::State& state) {
  FileScene& scene = Files();
  for (auto _ : state)
    if (scene.job.Save() != m7100::NoError) state.SkipWithError("save failed");
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * scene.bytes.size()));
}
BENCHMARK(BM_JobSave)->Unit(benchmark::kMicrosecond);

// The same bytes written durably with plain calls: the file synced, then its folder.
void BM_PlainWrite(benchmark::State& state) {
  FileScene& scene = Files();
  const std::string path = scene.folder + "/plain";
  for (auto _ : state) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0 || ::write(fd, scene.bytes.data(), scene.bytes.size()) != static_cast<ssize_t>(scene.bytes.size())) {
      state.SkipWithError("write failed");
      break;
    }
    ::fsync(fd);
    ::close(fd);
    const int dir = ::open(scene.folder.c_str(), O_RDONLY | O_DIRECTORY);
    ::fsync(dir);
    ::close(dir);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * scene.bytes.size()));
}
BENCHMARK(BM_PlainWrite)->Unit(benchmark::kMicrosecond);

}  // namespace
