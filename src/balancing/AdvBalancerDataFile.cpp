// The job file "script": written and read field by field, saved whole and safely.

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>

#include "balancing/AdvBalancerData.h"
#include "core/fs/FileOps.h"
#include "core/fs/Paths.h"
#include "core/fs/SafeSave.h"
#include "core/io/Chunk.h"
#include "core/io/StreamFile.h"
#include "core/io/StreamMem.h"
#include "core/log/Logger.h"

using m7100::Ret;
using m7100::Stream;

namespace {

constexpr std::uint32_t kValueChunkSize = 28;    // length, amplitude, phase, speed
constexpr std::uint32_t kPolarChunkSize = 20;    // length, magnitude, angle
constexpr std::uint32_t kResidualRecordSize = 24;  // status, padding, magnitude, angle
constexpr std::uint32_t kToleranceChunkHead = 8;   // length, entry count
constexpr std::uint32_t kToleranceEntryHead = 12;  // length, percent, value count

std::uint32_t Count(std::size_t size) { return static_cast<std::uint32_t>(size); }

std::uint32_t EntrySize(const AdvBalancerToleranceEntry& entry) {
  return kToleranceEntryHead + 8 * Count(entry.values.size());
}

std::uint32_t ToleranceSize(const AdvBalancerTolerance& tolerance) {
  std::uint32_t size = kToleranceChunkHead;
  for (const auto& entry : tolerance.entries) size += EntrySize(entry);
  return size;
}

// Per run a count of solutions, per solution a count of elements of elementSize.
template <class Table>
std::uint64_t NestedSize(const Table& table, std::uint64_t elementSize) {
  std::uint64_t size = 4;
  for (const auto& solutions : table) {
    size += 4;
    for (const auto& elements : solutions) size += 4 + elementSize * elements.size();
  }
  return size;
}

bool WritePolarChunk(Stream& stream, const AdvBalancerPolar& value) {
  ChunkWriter writer;
  return writer.Begin(stream, kPolarChunkSize) && stream.WriteDouble(value.magnitude) &&
         stream.WriteDouble(value.angle) && writer.End();
}

bool WriteToleranceChunk(Stream& stream, const AdvBalancerTolerance& tolerance) {
  ChunkWriter writer;
  if (!writer.Begin(stream, ToleranceSize(tolerance)) || !stream.WriteU32(Count(tolerance.entries.size())))
    return false;
  for (const auto& entry : tolerance.entries) {
    ChunkWriter entryWriter;
    if (!entryWriter.Begin(stream, EntrySize(entry)) || !stream.WriteFloat(entry.percent) ||
        !stream.WriteU32(Count(entry.values.size())))
      return false;
    for (double value : entry.values)
      if (!stream.WriteDouble(value)) return false;
    if (!entryWriter.End()) return false;
  }
  return writer.End();
}

// Per run, per solution a list written element by element.
template <class Table, class WriteElement>
bool WriteNested(Stream& stream, const Table& table, WriteElement writeElement) {
  if (!stream.WriteU32(Count(table.size()))) return false;
  for (const auto& solutions : table) {
    if (!stream.WriteU32(Count(solutions.size()))) return false;
    for (const auto& elements : solutions) {
      if (!stream.WriteU32(Count(elements.size()))) return false;
      for (const auto& element : elements)
        if (!writeElement(stream, element)) return false;
    }
  }
  return true;
}

// ---- Reading

// A count read from the file, refused (as a cut) when count elements of at least
// minSize bytes each cannot fit into what the stream still holds.
bool ReadCount(Stream& stream, std::uint32_t& count, std::uint64_t minSize) {
  if (!stream.ReadU32(count)) return false;
  const std::int64_t left = stream.Size() - stream.Tell();
  if (left < 0 || static_cast<std::uint64_t>(count) * minSize > static_cast<std::uint64_t>(left)) {
    stream.SetError(m7100::StructSizeError);
    return false;
  }
  return true;
}

// Little-endian numbers straight from the bytes.
template <class T>
T LoadLE(const unsigned char* bytes) {
  unsigned char copy[sizeof(T)];
  std::memcpy(copy, bytes, sizeof(T));
  if constexpr (std::endian::native == std::endian::big) std::reverse(copy, copy + sizeof(T));
  T value;
  std::memcpy(&value, copy, sizeof(T));
  return value;
}

// The job's bytes: read through the stream's chunk rules, except that a chunk of exactly
// its record's documented length is taken straight from the bytes (the common case,
// some hundred records a file).
struct JobBytes {
  m7100::StreamMem stream;
  const unsigned char* data = nullptr;
  std::int64_t size = 0;

  // The doubles of a chunk of the documented length at the position, and the position
  // moved past it; false (nothing read) for any other chunk.
  template <std::size_t N>
  bool TakeDoubles(std::uint32_t length, double (&values)[N]) {
    std::int64_t position = stream.Tell();
    if (!TakeDoublesAt(position, length, values)) return false;
    return stream.SeekBegin(position);
  }
  // The same at a position of the caller's, which moves past the chunk.
  template <std::size_t N>
  bool TakeDoublesAt(std::int64_t& position, std::uint32_t length, double (&values)[N]) const {
    if (position < 0 || position + length > size || LoadLE<std::uint32_t>(data + position) != length) return false;
    for (std::size_t k = 0; k < N; ++k) values[k] = LoadLE<double>(data + position + 4 + 8 * k);
    position += length;
    return true;
  }
};

bool ReadPolarChunk(Stream& stream, AdvBalancerPolar& value) {
  ChunkReader reader;
  double magnitude = m7100::UndefinedValue();
  double angle = m7100::UndefinedValue();
  if (!reader.Begin(stream) || !reader.ReadDouble(magnitude) || !reader.ReadDouble(angle) || !reader.End())
    return false;
  value = AdvBalancerPolar(magnitude, angle);
  return true;
}

bool ReadValueChunk(Stream& stream, AdvBalancerRunValue& value) {
  ChunkReader reader;
  AdvBalancerRunValue read;
  if (!reader.Begin(stream) || !reader.ReadDouble(read.amplitude) || !reader.ReadDouble(read.phase) ||
      !reader.ReadDouble(read.speed) || !reader.End())
    return false;
  value = read;
  return true;
}

bool ReadResidualRecord(Stream& stream, AdvBalancerVibration& value) {
  std::int32_t status = 0;
  std::uint32_t padding = 0;
  double magnitude = 0.0;
  double angle = 0.0;
  if (!stream.ReadI32(status) || !stream.ReadU32(padding) || !stream.ReadDouble(magnitude) ||
      !stream.ReadDouble(angle))
    return false;
  value = AdvBalancerVibration(magnitude, angle);
  return true;
}

bool ReadToleranceChunk(Stream& stream, AdvBalancerTolerance& tolerance) {
  ChunkReader reader;
  std::uint32_t entries = 0;
  if (!reader.Begin(stream) || !ReadCount(stream, entries, kToleranceEntryHead)) return false;
  for (std::uint32_t e = 0; e < entries; ++e) {
    ChunkReader entryReader;
    AdvBalancerToleranceEntry entry;
    std::uint32_t values = 0;
    if (!entryReader.Begin(stream) || !stream.ReadFloat(entry.percent) || !ReadCount(stream, values, 8)) return false;
    entry.values.resize(values);
    for (double& value : entry.values)
      if (!stream.ReadDouble(value)) return false;
    if (!entryReader.End()) return false;
    tolerance.entries.push_back(std::move(entry));
  }
  return reader.End();
}

// The values of one run; the stream is moved only for a chunk of another length and at
// the end.
bool ReadRunValues(JobBytes& bytes, std::vector<AdvBalancerRunValue>& values) {
  std::int64_t position = bytes.stream.Tell();
  for (AdvBalancerRunValue& value : values) {
    double fields[3];
    if (bytes.TakeDoublesAt(position, kValueChunkSize, fields)) {
      value.amplitude = fields[0];
      value.phase = fields[1];
      value.speed = fields[2];
      continue;
    }
    if (!bytes.stream.SeekBegin(position) || !ReadValueChunk(bytes.stream, value)) return false;
    position = bytes.stream.Tell();
  }
  return bytes.stream.SeekBegin(position);
}

bool ReadPolar(JobBytes& bytes, AdvBalancerPolar& value) {
  double fields[2];
  if (!bytes.TakeDoubles(kPolarChunkSize, fields)) return ReadPolarChunk(bytes.stream, value);
  value = AdvBalancerPolar(fields[0], fields[1]);
  return true;
}

// Per run, per solution a counted list; what was read whole stays when a read fails.
template <class Table, class ReadElement>
bool ReadNested(Stream& stream, Table& table, std::uint64_t elementSize, ReadElement readElement) {
  table.clear();
  std::uint32_t runs = 0;
  if (!ReadCount(stream, runs, 4)) return false;
  table.reserve(runs);
  for (std::uint32_t r = 0; r < runs; ++r) {
    auto& solutions = table.emplace_back();
    std::uint32_t solutionCount = 0;
    if (!ReadCount(stream, solutionCount, 4)) return false;
    solutions.reserve(solutionCount);
    for (std::uint32_t s = 0; s < solutionCount; ++s) {
      auto& elements = solutions.emplace_back();
      std::uint32_t count = 0;
      if (!ReadCount(stream, count, elementSize)) return false;
      elements.reserve(count);
      for (std::uint32_t i = 0; i < count; ++i) {
        typename std::decay_t<decltype(elements)>::value_type element;
        if (!readElement(stream, element)) return false;
        elements.push_back(element);
      }
    }
  }
  return true;
}

}  // namespace

bool AdvBalancerData::WriteTo(Stream& stream) const {
  if (!stream.WriteU32(kVersion) || !settings_.WriteChunk(stream) || !stream.WriteI32(flags_) ||
      !stream.WriteI32(warnings_) || !stream.WriteU32(Count(runs_.size())))
    return false;
  for (const auto& values : runs_) {
    if (!stream.WriteU32(Count(values.size()))) return false;
    for (const AdvBalancerRunValue& value : values) {
      ChunkWriter writer;
      if (!writer.Begin(stream, kValueChunkSize) || !stream.WriteDouble(value.amplitude) ||
          !stream.WriteDouble(value.phase) || !stream.WriteDouble(value.speed) || !writer.End())
        return false;
    }
  }
  if (!stream.WriteU32(Count(trialWeights_.size()))) return false;
  for (const AdvBalancerMass& weight : trialWeights_)
    if (!WritePolarChunk(stream, weight)) return false;
  const auto writeResidual = [](Stream& s, const AdvBalancerVibration& v) {
    return s.WriteI32(0) && s.WriteU32(0) && s.WriteDouble(v.magnitude) && s.WriteDouble(v.angle);
  };
  if (!WriteNested(stream, masses_, WritePolarChunk) || !WriteNested(stream, residuals_, writeResidual) ||
      !stream.WriteU32(Count(tolerances_.size())))
    return false;
  for (const auto& solutions : tolerances_) {
    if (!stream.WriteU32(Count(solutions.size()))) return false;
    for (const AdvBalancerTolerance& tolerance : solutions)
      if (!WriteToleranceChunk(stream, tolerance)) return false;
  }
  return true;
}

Ret AdvBalancerData::ReadFrom(std::string& file, bool& cut) {
  *this = AdvBalancerData();
  cut = false;
  if (file.empty()) return m7100::Eof;
  JobBytes bytes;
  bytes.data = reinterpret_cast<const unsigned char*>(file.data());
  bytes.size = static_cast<std::int64_t>(file.size());
  if (file.size() > 0xFFFFFFFFu || !bytes.stream.Attach(file.data(), static_cast<std::uint32_t>(file.size())))
    return m7100::Read;
  m7100::StreamMem& stream = bytes.stream;
  std::uint32_t version = 0;
  if (!stream.ReadU32(version)) return static_cast<Ret>(stream.ErrorOr(m7100::Read));
  if (version != kVersion) return m7100::BadVersion;
  if (!settings_.ReadChunk(stream)) return static_cast<Ret>(stream.ErrorOr(m7100::Read));
  const std::uint32_t planes = settings_.planes;
  const std::uint32_t points = settings_.points;
  if (planes < 1 || planes > AdvBalancerSettings::kMaxPlanes || points < planes ||
      points > AdvBalancerSettings::kMaxPoints)
    return m7100::CorruptedData;

  // From here on a section that ends early keeps what was read before it.
  cut = true;
  if (!stream.ReadI32(flags_) || !stream.ReadI32(warnings_)) return m7100::NoError;
  std::uint32_t runCount = 0;
  if (!ReadCount(stream, runCount, 4)) return m7100::NoError;
  runs_.reserve(runCount);
  for (std::uint32_t r = 0; r < runCount; ++r) {
    std::uint32_t count = 0;
    if (!ReadCount(stream, count, kValueChunkSize)) return m7100::NoError;
    std::vector<AdvBalancerRunValue> values(count);
    if (!ReadRunValues(bytes, values)) return m7100::NoError;
    runs_.push_back(std::move(values));
  }
  std::uint32_t trials = 0;
  if (!ReadCount(stream, trials, kPolarChunkSize)) return m7100::NoError;
  trialWeights_.reserve(trials);
  for (std::uint32_t t = 0; t < trials; ++t) {
    AdvBalancerMass weight;
    if (!ReadPolar(bytes, weight)) return m7100::NoError;
    trialWeights_.push_back(weight);
  }
  const auto readMass = [&bytes](Stream&, AdvBalancerMass& m) { return ReadPolar(bytes, m); };
  if (!ReadNested(stream, masses_, kPolarChunkSize, readMass)) return m7100::NoError;
  if (!ReadNested(stream, residuals_, kResidualRecordSize, ReadResidualRecord)) return m7100::NoError;
  tolerances_.clear();
  std::uint32_t toleranceRuns = 0;
  if (!ReadCount(stream, toleranceRuns, 4)) return m7100::NoError;
  tolerances_.reserve(toleranceRuns);
  for (std::uint32_t r = 0; r < toleranceRuns; ++r) {
    auto& solutions = tolerances_.emplace_back();
    std::uint32_t count = 0;
    if (!ReadCount(stream, count, kToleranceChunkHead)) return m7100::NoError;
    solutions.reserve(count);
    for (std::uint32_t k = 0; k < count; ++k) {
      AdvBalancerTolerance tolerance;
      if (!ReadToleranceChunk(stream, tolerance)) return m7100::NoError;
      solutions.push_back(std::move(tolerance));
    }
  }
  cut = false;
  return m7100::NoError;
}

namespace {

// The whole file in memory, with one read of its size; false with the stream's code.
bool ReadWholeFile(const std::wstring& path, std::string& bytes, int& code) {
  m7100::StreamFile file;
  if (!file.OpenRead(path.c_str())) {
    code = file.ErrorOr(m7100::FileDescriptor);
    return false;
  }
  const std::int64_t size = file.Size();
  if (size < 0 || size > 0x7FFFFFFF) {
    code = m7100::Read;
    return false;
  }
  bytes.assign(static_cast<std::size_t>(size), '\0');
  if (size > 0 && !file.Read(bytes.data(), static_cast<std::uint32_t>(size))) {
    code = file.ErrorOr(m7100::Read);
    return false;
  }
  return true;
}

}  // namespace

Ret AdvBalancerData::Load(const std::wstring& folder) {
  *this = AdvBalancerData();
  const std::wstring path = GetJobFilePath(folder);
  // The file is read once; another version is no damage: it must be neither set aside
  // nor replaced by its backup.
  std::string first;
  int firstCode = m7100::NoError;
  bool haveFirst = ReadWholeFile(path, first, firstCode);
  if (haveFirst && first.size() >= 4 && LoadLE<std::uint32_t>(reinterpret_cast<const unsigned char*>(first.data())) != kVersion)
    return m7100::BadVersion;
  int firstError = m7100::NoError;
  bool pathFailed = false;
  bool cut = false;
  std::string cutBytes;
  // The loader takes a job over only once it read whole: this job stays reset until then.
  const auto loader = [&](const std::wstring& candidate) {
    if (pathFailed && candidate == path) return false;  // its failure is logged already
    std::string bytes;
    int code = m7100::NoError;
    AdvBalancerData attempt;
    bool attemptCut = false;
    bool read = false;
    if (haveFirst && candidate == path) {
      bytes = std::move(first);
      haveFirst = false;
      read = true;
    } else {
      read = ReadWholeFile(candidate, bytes, code);
    }
    if (read) code = attempt.ReadFrom(bytes, attemptCut);
    if (code != m7100::NoError) {
      if (firstError == m7100::NoError) firstError = code;
      if (candidate == path) pathFailed = true;
      MainLog.WriteLog(0, L"Advanced balancer: cannot read %s: %d (%s)", candidate, code, GetRetLogText(code));
      return false;
    }
    *this = std::move(attempt);
    cut = attemptCut;
    if (cut) cutBytes = std::move(bytes);
    return true;
  };
  // A file that was read and loads needs nothing of the safe load: that only looks for
  // the file, sets it aside and tries its backup.
  if (!(haveFirst && loader(path))) {
    const SafeLoadResult result = SafeLoadFile(path, loader);
    if (!SafeLoadSucceeded(result))
      return result == SafeLoadResult::Missing ? m7100::FileDescriptor : static_cast<Ret>(firstError);
  }
  if (cut) {
    // The job opens with what the file holds; the file itself is kept for a look later.
    MainLog.WriteLog(0, L"Advanced balancer: %s ends early; opened what it holds, copy kept as %s%s", path, path,
                     kSafeSaveDamagedSuffix);
    SafeSaveFile(path + kSafeSaveDamagedSuffix, cutBytes);
  }
  path_ = folder;
  return m7100::NoError;
}

Ret AdvBalancerData::Save() const {
  if (path_.empty()) return m7100::FileNotSpecified;
  std::uint64_t size = 4 + settings_.ChunkSize() + 8 + 4;
  for (const auto& values : runs_) size += 4 + kValueChunkSize * values.size();
  size += 4 + kPolarChunkSize * trialWeights_.size();
  size += NestedSize(masses_, kPolarChunkSize) + NestedSize(residuals_, kResidualRecordSize) + 4;
  for (const auto& solutions : tolerances_) {
    size += 4;
    for (const auto& tolerance : solutions) size += ToleranceSize(tolerance);
  }
  if (size > 0xFFFFFFFFu) return m7100::Write;
  std::string bytes(static_cast<std::size_t>(size), '\0');
  m7100::StreamMem stream;
  if (!stream.Attach(bytes.data(), static_cast<std::uint32_t>(size)) || !WriteTo(stream) ||
      stream.Tell() != static_cast<std::int64_t>(size))
    return static_cast<Ret>(stream.ErrorOr(m7100::StructSizeError));
  const std::wstring path = GetJobFilePath(path_);
  if (SafeSaveFileWith(path, bytes.data(), bytes.size(), SafeSaveOptions{}) != SafeSaveResult::Saved) {
    const Ret code = RetFromLastError(m7100::Write);
    MainLog.WriteLog(0, L"Advanced balancer: cannot save %s: %d (%s)", path, static_cast<int>(code),
                     GetRetLogText(code));
    return code;
  }
  return m7100::NoError;
}

Ret AdvBalancerData::SaveAs(const std::wstring& folder) {
  // A folder that exists already is where the job goes, not a failure.
  if (FileExists(folder)) {
    path_ = folder;
    return Save();
  }
  // A new job's folder takes its name only with its "script" in it: a kill never leaves
  // a listed folder that fails to open.
  const Ret made = MakeFolderWhole(folder, [this](const std::wstring& making) {
    path_ = making;
    return Save();
  });
  path_ = folder;
  return made;
}
