// The balancer job file: opening, saving, the channel table and the file-level helpers.
#include "projects/ProjectBalancer.h"

#include <cmath>
#include <string>

#include "core/fs/FileOps.h"
#include "core/fs/Paths.h"
#include "core/fs/SafeSave.h"
#include "core/io/Chunk.h"
#include "core/io/StreamFileBuffered.h"
#include "core/io/StreamMem.h"
#include "core/log/Logger.h"
#include "core/values/ValueFunctions.h"

namespace {

// Covers the whole third byte of the state word: SetLoaded sets or clears these eight bits
// together and leaves the other bytes alone.
constexpr std::uint32_t kLoadedFlag = 0x00FF0000u;

// A chunk whose stored length reached beyond the data was skipped to a position past
// the end: the file is damaged there.
bool EndsInsideData(m7100::Stream& stream) {
  // A position equal to the size passes, since the last chunk of a whole file ends exactly there.
  // A position or size below zero counts as a failure too. The error is set on the stream so that
  // the caller's error path finds a code to return.
  const std::int64_t position = stream.Tell();
  const std::int64_t size = stream.Size();
  if (position < 0 || size < 0 || position > size) {
    stream.SetError(m7100::StructSizeError);
    return false;
  }
  return true;
}

}  // namespace

// ---- Small records

BalancerSplitCorrection::BalancerSplitCorrection() {
  // With every value undefined, EnclosesCorrection finds no part to object to until real values
  // are filled in.
  mass = angle = angle1 = angle2 = mass1 = mass2 = m7100::UndefinedValue();
}

// Tests that neither part mass has the opposite sign to the total. A part passes when it or the
// total is undefined, and a product of zero passes as well. With mass 5, mass1 3 and mass2 -1 the
// products are 15 and -5, so the result is false. Kind Plain is accepted without looking at the
// masses.
bool BalancerSplitCorrection::EnclosesCorrection() const {
  if (kind == Plain) return true;
  const auto present = [](double x) { return m7100::IsDefined(std::fabs(x)); };
  const auto sameSide = [&](double part) { return !present(part) || !present(mass) || part * mass >= 0; };
  return sameSide(mass1) && sameSide(mass2);
}

bool BalancerChannelEntry::Write(m7100::Stream& stream) const {
  ChunkWriter writer;
  return writer.Begin(stream, kChunkSize) && stream.WriteU8(channel) && writer.End();
}

bool BalancerChannelEntry::Read(m7100::Stream& stream) {
  ChunkReader reader;
  return reader.Begin(stream) && reader.ReadU8(channel) && reader.End();
}

namespace m7100 {

ProjectBalancer::ProjectBalancer(void* owner) { settings.Init(owner); }

ProjectBalancer::~ProjectBalancer() { ClearRuns(); }

// Touches only the loaded bits, so other flags kept in the state word survive.
void ProjectBalancer::SetLoaded(bool loaded) { state = loaded ? (state | kLoadedFlag) : (state & ~kLoadedFlag); }

// Empties more than the runs: the channel table, folder, name and loaded flag go too, while the
// settings stay. Save returns FileNotSpecified after this until folder and name are set again.
void ProjectBalancer::ClearRuns() {
  runs_.clear();
  channels_.clear();
  SetLoaded(false);
  folder.clear();
  name.clear();
}

// A table that already has the wanted size keeps its channels; any other size rebuilds it with
// plane i on channel i, losing the earlier assignment. A negative count is taken as 0.
void ProjectBalancer::ResizeChannelTable(int count) {
  if (count < 0) count = 0;
  if (!channels_.empty() && channels_.size() == static_cast<std::size_t>(count)) return;
  channels_.assign(static_cast<std::size_t>(count), BalancerChannelEntry{});
  for (int i = 0; i < count; ++i) channels_[static_cast<std::size_t>(i)].channel = static_cast<std::uint8_t>(i);
}

// Moves channels and runs out of the other project, which must not be used for them afterwards.
// The owner pointer stays this object's own. Folder, name and the loaded flag are not taken over,
// so the caller has to set them.
void ProjectBalancer::TakeContentOf(ProjectBalancer& other) {
  void* owner = settings.owner;
  settings = other.settings;
  settings.owner = owner;
  channels_ = std::move(other.channels_);
  runs_ = std::move(other.runs_);
}

// Reads in file order: version, settings, one channel entry per plane, then run records up to the
// end of the stream. Any failure after the version check leaves no runs and no channels.
Ret ProjectBalancer::ReadFrom(Stream& stream) {
  ClearRuns();
  stream.ResetError();
  std::uint32_t version = 0;
  if (!stream.ReadU32(version)) return static_cast<Ret>(stream.ErrorOr(Read));
  if (version <= 2) return BadVersionConvertable;
  if (version > kVersion) return BadVersion;
  // The settings and channel chunks must be there: a file ending in them is cut.
  auto fail = [&](int fallback) {
    // The code is taken before anything is cleared. An end of file here becomes StructSizeError,
    // because this part of the file is mandatory.
    const int code = stream.GetError() == Eof ? StructSizeError : stream.ErrorOr(fallback);
    ClearRuns();
    return static_cast<Ret>(code);
  };
  if (!settings.Read(stream) || !EndsInsideData(stream)) return fail(Read);
  // The plane count comes from the settings just read, and it fixes how many channel entries
  // follow, so this order cannot change.
  const int planes = PlaneCount();
  ResizeChannelTable(planes);
  for (BalancerChannelEntry& entry : channels_) {
    if (!entry.Read(stream) || !EndsInsideData(stream)) return fail(Read);
  }
  for (;;) {
    BalancerRunRecord record;
    if (!record.Read(stream)) {
      // A record cut inside its length word ends the list: a file cut between records opens.
      if (stream.GetError() == Eof) break;
      return fail(Read);
    }
    // A record can be read without an error and still reach past the end. That rejects the whole
    // file, not just the record.
    if (!EndsInsideData(stream)) return fail(Read);
    runs_.push_back(std::move(record));
  }
  // Running into the end of the file is the normal way out of the loop, so its error must not stay
  // on the stream.
  stream.ResetError();
  // A run takes one record per plane, and an incomplete last run is dropped by the integer
  // division: 5 records with 2 planes give 5 / 2 * 2 = 4.
  runs_.resize(runs_.size() / static_cast<std::size_t>(planes) * static_cast<std::size_t>(planes));
  UpdateRunKinds(true);
  SetLoaded(true);
  return NoError;
}

bool ProjectBalancer::WriteTo(Stream& stream) {
  if (!stream.WriteU32(kVersion) || !settings.Write(stream)) return false;
  const int planes = PlaneCount();
  for (int plane = 0; plane < planes; ++plane) {
    BalancerChannelEntry entry;
    // Without a channel table each plane is written with its own number, the same assignment
    // ResizeChannelTable makes.
    entry.channel = channels_.empty() ? static_cast<std::uint8_t>(plane) : GetPlaneChannel(plane);
    if (!entry.Write(stream)) return false;
  }
  for (const BalancerRunRecord& record : runs_)
    if (!record.Write(stream)) return false;
  return true;
}

Ret ProjectBalancer::Open(const std::wstring& newFolder, const std::wstring& newName) {
  ClearRuns();
  if (!IsValidFileName(newName)) {
    MainLog.WriteLog(0, L"Balancer: cannot open \"%s\": not a file name", newName);
    return InvalidName;
  }
  const std::wstring path = JoinPath(newFolder, newName);
  // An old or newer version is no damage: it must neither be set aside nor replaced by
  // its backup.
  if (IsFile(path)) {
    StreamFileBuffered peek;
    std::uint32_t version = 0;
    // A file that cannot be opened or is too short for a version falls through to the loader
    // below, which handles it as damage.
    if (peek.OpenRead(path.c_str()) && peek.ReadU32(version) && (version <= 2 || version > kVersion)) {
      return version <= 2 ? BadVersionConvertable : BadVersion;
    }
  }
  // Keeps the code of the first candidate that failed, so a later failure does not hide it.
  int firstError = NoError;
  ProjectBalancer loaded(settings.owner);
  const auto loader = [&](const std::wstring& candidate) {
    // Each candidate is read into a fresh project, so a half-read file leaves nothing behind for
    // the next one.
    ProjectBalancer attempt(settings.owner);
    StreamFileBuffered stream;
    int code = stream.OpenRead(candidate.c_str()) ? attempt.ReadFrom(stream) : stream.ErrorOr(FileDescriptor);
    if (code != NoError) {
      if (firstError == NoError) firstError = code;
      MainLog.WriteLog(0, L"Balancer: cannot read %s: %d (%s)", candidate, code, GetRetLogText(code));
      return false;
    }
    loaded.TakeContentOf(attempt);
    return true;
  };
  const SafeLoadResult result = SafeLoadFile(path, loader);
  if (!SafeLoadSucceeded(result)) return result == SafeLoadResult::Missing ? FileDescriptor : static_cast<Ret>(firstError);
  TakeContentOf(loaded);
  // Set only after a successful load: TakeContentOf does not carry the flag, and ClearRuns emptied
  // folder and name at the start.
  SetLoaded(true);
  folder = newFolder;
  name = newName;
  return NoError;
}

Ret ProjectBalancer::Save() {
  if (folder.empty() || name.empty()) return FileNotSpecified;
  if (!IsValidFileName(name)) return InvalidName;
  // The exact file size, from fixed chunk sizes plus 4 bytes for the version. With 2 planes and 3
  // runs that is 2 channel chunks and 6 run records besides the settings.
  const std::size_t size = 4 + BalancerSettings::kChunkSize +
                           static_cast<std::size_t>(PlaneCount()) * BalancerChannelEntry::kChunkSize +
                           runs_.size() * BalancerRunRecord::kChunkSize;
  if (size > 0xFFFFFFFFu) return Write;
  std::string bytes(size, '\0');
  StreamMem stream;
  // The whole file is built in memory first, so a failed write never reaches the disc. The end
  // position must match the computed size; a chunk that changes length without its kChunkSize
  // constant makes Save fail here.
  if (!stream.Attach(bytes.data(), static_cast<std::uint32_t>(size)) || !WriteTo(stream) ||
      stream.Tell() != static_cast<std::int64_t>(size)) {
    return static_cast<Ret>(stream.ErrorOr(Write));
  }
  const std::wstring path = GetPath();
  if (!SafeSaveFile(path, bytes)) {
    // The system error is fetched before logging, which could overwrite it.
    const Ret code = RetFromLastError(Write);
    MainLog.WriteLog(0, L"Balancer: cannot save %s: %d (%s)", path, static_cast<int>(code), GetRetLogText(code));
    return code;
  }
  return NoError;
}

// ---- Channel table

bool ProjectBalancer::SetChannelTable(const BalancerChannelEntry* entries) {
  // The array must hold at least as many entries as the table has now; its length cannot be
  // checked here.
  if (channels_.empty() || !entries) return false;
  for (std::size_t i = 0; i < channels_.size(); ++i) channels_[i] = entries[i];
  return true;
}

const BalancerChannelEntry* ProjectBalancer::GetChannelEntry(int plane) const {
  // Both limits are needed: the plane count follows the settings, while the table keeps its size
  // until it is resized.
  if (channels_.empty() || plane < 0 || plane >= PlaneCount() || static_cast<std::size_t>(plane) >= channels_.size())
    return nullptr;
  return &channels_[static_cast<std::size_t>(plane)];
}

std::uint8_t ProjectBalancer::GetPlaneChannel(int plane) const {
  const BalancerChannelEntry* entry = GetChannelEntry(plane);
  // 0 is also a real channel number, so callers that must notice a missing entry should use
  // GetChannelEntry.
  return entry ? entry->channel : 0;
}

int ProjectBalancer::DistinctChannelCount() const {
  const int planes = PlaneCount();
  if (channels_.empty()) return planes;
  if (planes == 1) return 1;
  // Plane 0 always counts; each later plane counts only if no earlier one has its channel.
  // Channels 0, 1, 0 give 2.
  int count = 1;
  for (int plane = 1; plane < planes; ++plane) {
    bool seen = false;
    for (int earlier = 0; earlier < plane; ++earlier) seen = seen || GetPlaneChannel(earlier) == GetPlaneChannel(plane);
    if (!seen) ++count;
  }
  return count;
}

bool ProjectBalancer::operator==(const ProjectBalancer& other) const {
  // The channel table, folder and name do not take part in the comparison.
  return settings == other.settings && runs_ == other.runs_;
}

}  // namespace m7100

// ---- File-level helpers

m7100::Ret CreateBalancerProject(const std::wstring& folder, const std::wstring& name,
                                 const BalancerSettings& settings) {
  m7100::ProjectBalancer project;
  project.settings = settings;
  project.settings.owner = nullptr;
  // Needs the settings in place, since they determine the plane count.
  project.ResizeChannelTable(project.PlaneCount());
  project.folder = folder;
  project.name = name;
  if (FileExists(project.GetPath())) return m7100::ItemExists;
  return project.Save();
}

m7100::Ret CreateBalancerProjectFrom(const std::wstring& folder, const std::wstring& newName,
                                     const std::wstring& sourceName) {
  m7100::ProjectBalancer source;
  const m7100::Ret opened = source.Open(folder, sourceName);
  if (opened != m7100::NoError) return opened;
  m7100::ProjectBalancer project;
  project.settings = source.settings;
  project.ResizeChannelTable(project.PlaneCount());
  // Both tables have the same length because the settings were copied first. The runs of the
  // source are not copied.
  project.SetChannelTable(source.GetChannelTable().data());
  project.folder = folder;
  project.name = newName;
  if (FileExists(project.GetPath())) return m7100::ItemExists;
  return project.Save();
}

m7100::Ret ClearBalancerProjectRuns(const std::wstring& folder, const std::wstring& name) {
  m7100::ProjectBalancer project;
  const m7100::Ret opened = project.Open(folder, name);
  if (opened != m7100::NoError) return opened;
  // ClearRuns would not do here: it also empties folder and name, which Save needs.
  project.ClearRunRecords();
  return project.Save();
}

m7100::Ret DeleteBalancerProject(const std::wstring& folder, const std::wstring& name) {
  const std::wstring path = JoinPath(folder, name);
  const m7100::Ret code = DeleteFileProgress(path);
  const std::wstring backup = path + kSafeSaveBackupSuffix;
  // The backup goes only once the main file is deleted, and the returned code speaks for the main
  // file alone.
  if (code == m7100::NoError && FileExists(backup)) DeleteFileProgress(backup);
  return code;
}

bool BalancerProjectHasData(const std::wstring& folder, const std::wstring& name) {
  m7100::ProjectBalancer project;
  // False also covers a project that cannot be opened; a caller that must tell the two apart has
  // to use Open.
  return project.Open(folder, name) == m7100::NoError && project.RunHasAnyData(0);
}
