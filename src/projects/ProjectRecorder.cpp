#include "projects/ProjectRecorder.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "core/fs/FileOps.h"
#include "core/fs/Paths.h"
#include "core/fs/SafeSave.h"
#include "core/io/StreamMem.h"
#include "core/log/Logger.h"
#include "core/values/FileTimes.h"
#include "core/values/FrameChecksum.h"
#include "projects/RouteProjectFiles.h"

namespace m7100 {

namespace {

// The 16 bytes of a block that start at offset inside it, as a zeroed buffer of the block's
// size would hold them after a read of the available bytes.
bool ReadBlockWindow(StreamFile& stream, std::int64_t blockStart, std::int64_t available, std::int64_t offset,
                     BYTE (&window)[kRecorderBlockHeadBytes]) {
  std::memset(window, 0, sizeof(window));
  const std::int64_t count = std::clamp<std::int64_t>(available - offset, 0, kRecorderBlockHeadBytes);
  if (count == 0) return true;
  return stream.SeekBegin(blockStart + offset) && stream.Read(window, static_cast<std::uint32_t>(count));
}

}  // namespace

ProjectRecorder::~ProjectRecorder() { Close(); }

std::wstring ProjectRecorder::FilePath(const wchar_t* fileName) const { return JoinPath3(folder, name, fileName); }

Ret ProjectRecorder::Open(const std::wstring& newFolder, const std::wstring& newName) {
  Close();
  headerSource_ = RecorderHeaderSource::File;
  if (IsFile(JoinPath(newFolder, newName))) return BadVersionConvertable;
  const Ret finished = FinishSpeedChange(JoinPath(newFolder, newName));
  if (finished != NoError) {
    MainLog.WriteLog(0, L"Recording %s: an interrupted speed change cannot be finished: %d (%s)",
                     JoinPath(newFolder, newName), static_cast<int>(finished), GetRetLogText(finished));
    return finished;
  }
  RecorderHeader header;
  const Ret read = ReadRecorderHeaderFile(newFolder, newName, header, &headerSource_);
  if (read != NoError) return read;
  if (!HasWholeBlocks(header.recordingSetup)) {
    // Refused, not set aside: the header reads, only its numbers cannot describe data.
    const RecordingSetup& setup = header.recordingSetup;
    MainLog.WriteLog(0, L"Recording %s: the header's block geometry is damaged (%d groups, %d head bytes, %d Hz)",
                     JoinPath(newFolder, newName), static_cast<int>(setup.groupsPerBlock),
                     static_cast<int>(setup.headBytes), static_cast<int>(setup.GetSampleRate()));
    return CorruptedData;
  }
  header_ = header;
  folder = newFolder;
  name = newName;
  state |= kOpenFlag;
  tail_.Clear();
  // A start clears "data" first: without data a tail (and a preview) left beside it
  // belongs to no block.
  StreamFile tail;
  if (HasData() && tail.OpenRead(FilePath(kRecorderTailFileName).c_str())) tail_.Read(tail);
  return NoError;
}

Ret ProjectRecorder::SaveHeader() { return SaveHeaderWith(nullptr); }

Ret ProjectRecorder::SaveHeaderWith(const std::function<void()>& beforeReplace) {
  if (folder.empty() || name.empty()) return FileNotSpecified;
  const std::wstring path = GetPath();
  if (!FileExists(path)) {
    const Ret created = CreateDirTree(path);
    if (created != NoError) return created;
  }
  std::vector<unsigned char> bytes(4 + static_cast<std::size_t>(header_.ChunkSize()));
  StreamMem stream;
  stream.Attach(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
  if (!stream.WriteU32(kRecorderHeaderVersion) || !header_.Write(stream))
    return static_cast<Ret>(stream.ErrorOr(Write));
  SafeSaveOptions options;
  if (beforeReplace) options.beforeReplace = [&beforeReplace](const std::wstring&) { beforeReplace(); };
  if (SafeSaveFileWith(FilePath(kRecorderHeaderFileName), bytes.data(), bytes.size(), options) !=
      SafeSaveResult::Saved) {
    const Ret code = RetFromLastError(Write);
    MainLog.WriteLog(0, L"Recording %s: cannot save the header: %d (%s)", path, static_cast<int>(code),
                     GetRetLogText(code));
    return code;
  }
  return NoError;
}

void ProjectRecorder::CloseStream(StreamFile& stream, bool& writing) {
  // The data of a recording reach the disc once, here, rather than with every block.
  if (writing && stream.IsOpen()) stream.Commit();
  writing = false;
  stream.Close();
  stream.ResetError();
}

void ProjectRecorder::CloseData() { CloseStream(data_, dataWriting_); }
void ProjectRecorder::ClosePreview() { CloseStream(preview_, previewWriting_); }

void ProjectRecorder::Close() {
  CloseData();
  ClosePreview();
  state &= ~kOpenFlag;
  folder.clear();
  name.clear();
}

bool ProjectRecorder::SetHeader(const RecorderHeader* header) {
  if (header == nullptr) return false;
  header_ = *header;
  return true;
}

bool ProjectRecorder::SetChannelSetup(const ChannelSetup* channels) {
  if (channels == nullptr) return false;
  header_.requestedChannels = *channels;
  return true;
}

bool ProjectRecorder::SetAcqExtraParams(const AcqExtraParams* trigger) {
  if (trigger == nullptr) return false;
  header_.trigger = *trigger;
  return true;
}

bool ProjectRecorder::SetRecordingSetup(const RecordingSetup* setup) {
  if (setup == nullptr) return false;
  header_.recordingSetup = *setup;
  return true;
}

Ret ProjectRecorder::StartRecording(const RecordingSetup& setup, const FILETIME& startTime, LONG biasMinutes) {
  CloseData();
  ClosePreview();
  if (!IsOpen()) return Unknown;
  header_.recordingSetup = setup;
  header_.recordingSetup.startTime = startTime;
  header_.recordingSetup.biasMinutes = biasMinutes;
  header_.triggerAtStart = header_.trigger;
  // The old recording is cleared on the disc before the new header takes its name (once
  // the new header is written, so that a header that cannot be saved clears nothing):
  // a kill leaves the old recording, the old header without data, or the new header
  // without data; never blocks, preview or tail under a header they were not made with.
  Ret cleared = NoError;
  const Ret saved = SaveHeaderWith([this, &cleared] { cleared = ClearRecordedFiles(); });
  if (saved != NoError) return saved;
  return cleared;
}

Ret ProjectRecorder::ClearRecordedFiles() {
  // "data" first: from then on the folder holds a recording without blocks.
  if (!data_.Create(FilePath(kRecorderDataFileName).c_str())) return static_cast<Ret>(data_.ErrorOr(FileDescriptor));
  dataWriting_ = true;
  if (!data_.Commit()) return Write;
  if (!preview_.Create(FilePath(kRecorderPreviewFileName).c_str()))
    return static_cast<Ret>(preview_.ErrorOr(FileDescriptor));
  previewWriting_ = true;
  if (!preview_.Commit()) return Write;
  tail_.Clear();
  tail_.start = header_.recordingSetup.startTime;
  // Not reported: a tail that cannot be written is read as zero while there are no data.
  SaveTail();
  return NoError;
}

bool ProjectRecorder::SaveTail() {
  unsigned char bytes[RecorderTail::kChunkSize];
  StreamMem stream;
  stream.Attach(bytes, sizeof(bytes));
  if (!tail_.Write(stream)) return false;
  // The tail is replaced whole by one rename (synced, the folder too); no backup is kept
  // of a record that the data it describes cannot outlive.
  SafeSaveOptions options;
  options.keepBackup = true;
  return SafeSaveFileWith(FilePath(kRecorderTailFileName), bytes, sizeof(bytes), options) == SafeSaveResult::Saved;
}

Ret ProjectRecorder::StartRecording(const RecordingSetup& setup) {
  FILETIME now;
  LONG bias = 0;
  GetLocalFileTimeAndBias(now, bias);
  return StartRecording(setup, now, bias);
}

bool ProjectRecorder::WriteData(const void* bytes, std::uint32_t count) {
  return data_.IsOpen() && data_.Write(bytes, count);
}

bool ProjectRecorder::WritePreview(const void* bytes, std::uint32_t count) {
  return preview_.IsOpen() && preview_.Write(bytes, count);
}

void ProjectRecorder::Finish(const RecorderTail& tail) {
  CloseData();
  ClosePreview();
  tail_ = tail;
  tail_.start = header_.recordingSetup.startTime;
  if (folder.empty() || name.empty()) return;
  SaveTail();
}

Ret ProjectRecorder::OpenForRead(StreamFile& stream, bool& writing, const wchar_t* fileName) {
  CloseStream(stream, writing);
  if (!IsOpen()) return Unknown;
  if (!stream.OpenRead(FilePath(fileName).c_str())) return static_cast<Ret>(stream.ErrorOr(FileDescriptor));
  return NoError;
}

Ret ProjectRecorder::OpenDataForRead() { return OpenForRead(data_, dataWriting_, kRecorderDataFileName); }
Ret ProjectRecorder::OpenPreviewForRead() { return OpenForRead(preview_, previewWriting_, kRecorderPreviewFileName); }

bool ProjectRecorder::SeekDataBlock(std::int64_t n) {
  return data_.IsOpen() && data_.SeekBegin(n * header_.recordingSetup.BlockBytes());
}

bool ProjectRecorder::SeekPreviewFrame(std::int64_t n) {
  return preview_.IsOpen() && preview_.SeekBegin(n * PreviewFrameBytes());
}

Ret ProjectRecorder::ReadData(void* buffer, std::uint32_t count) {
  if (data_.IsOpen() && data_.Read(buffer, count)) return NoError;
  return static_cast<Ret>(data_.ErrorOr(Read));
}

bool ProjectRecorder::ReadPreview(void* buffer, std::uint32_t count) {
  return preview_.IsOpen() && preview_.Read(buffer, count);
}

bool ProjectRecorder::GetDataPath(std::wstring& path) const {
  path = IsOpen() ? FilePath(kRecorderDataFileName) : std::wstring();
  return IsOpen();
}

bool ProjectRecorder::GetPreviewPath(std::wstring& path) const {
  path = IsOpen() ? FilePath(kRecorderPreviewFileName) : std::wstring();
  return IsOpen();
}

bool ProjectRecorder::HasData() const { return IsOpen() && GetFileSize64(FilePath(kRecorderDataFileName)) > 0; }

std::int64_t ProjectRecorder::BlockCount() const {
  const std::int64_t blockBytes = header_.recordingSetup.BlockBytes();
  if (!IsOpen() || blockBytes <= 0) return 0;
  return static_cast<std::int64_t>(GetFileSize64(FilePath(kRecorderDataFileName))) / blockBytes;
}

std::int64_t ProjectRecorder::PreviewFrameCount() const {
  const int frameBytes = PreviewFrameBytes();
  // Frames without data are what an interrupted start left of an older recording.
  if (!IsOpen() || frameBytes <= 0 || !HasData()) return 0;
  return static_cast<std::int64_t>(GetFileSize64(FilePath(kRecorderPreviewFileName))) / frameBytes;
}

int ProjectRecorder::PreviewFrameBytes() const {
  const RecordingSetup& setup = header_.recordingSetup;
  return ::PreviewFrameBytes(setup.HasTacho(), setup.DcChannelCount(), setup.AcChannelCount());
}

FILETIME ProjectRecorder::GetStartTime() const { return header_.recordingSetup.startTime; }

std::int64_t ProjectRecorder::BlockDuration() const { return header_.recordingSetup.BlockDuration(); }

std::int64_t ProjectRecorder::Duration() const { return DurationOfBlocks(BlockCount()); }

std::int64_t ProjectRecorder::DurationOfBlocks(std::int64_t n) const {
  // Saturated: a count from a caller times a block of years must not wrap round.
  const __int128 duration = static_cast<__int128>(n) * BlockDuration();
  if (duration > std::numeric_limits<std::int64_t>::max()) return std::numeric_limits<std::int64_t>::max();
  if (duration < std::numeric_limits<std::int64_t>::min()) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(duration);
}

bool ProjectRecorder::HasWholeBlocks(const RecordingSetup& setup) {
  return setup.groupsPerBlock >= 1 && setup.headBytes >= 0 && setup.GetSampleRate() > 0;
}

FILETIME ProjectRecorder::TimeOfBlock(std::int64_t n) const { return FileTimeAdd(GetStartTime(), DurationOfBlocks(n)); }

FILETIME ProjectRecorder::CurrentTime() {
  const std::int64_t blockBytes = header_.recordingSetup.BlockBytes();
  const std::int64_t position = data_.Tell();
  const std::int64_t block = position > 0 && blockBytes > 0 ? position / blockBytes : 0;
  return TimeOfBlock(block);
}

bool ProjectRecorder::IsValidBlockHead(const BYTE* head) {
  return head[0] == 'K' && head[1] == 'T' && head[2] == '9' && head[15] == XorChecksum(head, 15);
}

bool ProjectRecorder::DataHeadFirst() {
  const std::int64_t blockBytes = header_.recordingSetup.BlockBytes();
  if (blockBytes <= 0) return false;
  const std::int64_t start = data_.Tell();
  if (start < 0) return false;
  // Only the first and last 16 bytes of the block matter; what lies beyond the end of the
  // file reads as the zeros of a buffer that a short read left untouched.
  const std::int64_t available = std::clamp<std::int64_t>(data_.Size() - start, 0, blockBytes);
  BYTE last[kRecorderBlockHeadBytes] = {};
  BYTE first[kRecorderBlockHeadBytes];
  const bool headFits = blockBytes >= kRecorderBlockHeadBytes;
  if ((headFits && !ReadBlockWindow(data_, start, available, blockBytes - kRecorderBlockHeadBytes, last)) ||
      !ReadBlockWindow(data_, start, available, 0, first) || !data_.SeekBegin(start + available)) {
    return false;
  }
  if (headFits && IsValidBlockHead(last)) return false;
  return IsValidBlockHead(first);
}

}  // namespace m7100

// ---- Folder functions

namespace {

// The start of the recorded blocks as the tail keeps it; false without blocks, without a
// tail or without a start in it. A folder without blocks (a start a kill cut short leaves
// the old header in the backup) has nothing the old header could misdescribe.
bool ReadTailStart(const std::wstring& folder, const std::wstring& name, FILETIME& start) {
  if (GetFileSize64(JoinPath3(folder, name, kRecorderDataFileName)) == 0) return false;
  m7100::StreamFile stream;
  RecorderTail tail;
  if (!stream.OpenRead(JoinPath3(folder, name, kRecorderTailFileName).c_str()) || !tail.Read(stream)) return false;
  start = tail.start;
  return start.dwLowDateTime != 0 || start.dwHighDateTime != 0;
}

}  // namespace

m7100::Ret ReadRecorderHeaderFile(const std::wstring& folder, const std::wstring& name, RecorderHeader& header,
                                  RecorderHeaderSource* source) {
  using namespace m7100;
  const std::wstring path = JoinPath3(folder, name, kRecorderHeaderFileName);
  Ret code = NoError;
  Ret firstFailure = NoError;
  RecorderHeader loaded;
  FILETIME recordedStart{};
  const bool stamped = ReadTailStart(folder, name, recordedStart);
  bool foreignBackup = false;
  const SafeLoader loader = [&](const std::wstring& file) {
    StreamFile stream;
    std::uint32_t version = 0;
    code = NoError;
    if (!stream.OpenRead(file.c_str()) || !stream.ReadU32(version)) {
      code = static_cast<Ret>(stream.ErrorOr(FileDescriptor));
    } else if (version != kRecorderHeaderVersion && IsVersionWord(version)) {
      // A header of another version is whole, only not ours: no damage to set aside.
      code = BadVersion;
      return true;
    } else if (version != kRecorderHeaderVersion) {
      code = CorruptedData;  // a word that is no version: the file is damaged
    } else {
      RecorderHeader attempt;
      if (attempt.Read(stream)) {
        const FILETIME& start = attempt.recordingSetup.startTime;
        // The backup of a header the next recording replaced describes other blocks.
        if (file != path && stamped && !(start.dwLowDateTime == recordedStart.dwLowDateTime &&
                                         start.dwHighDateTime == recordedStart.dwHighDateTime)) {
          MainLog.WriteLog(0, L"Recording header %s: the backup belongs to another recording; not loaded", path);
          foreignBackup = true;
          return false;
        }
        loaded = attempt;
        return true;
      }
      code = static_cast<Ret>(stream.ErrorOr(m7100::Read));
    }
    if (firstFailure == NoError) firstFailure = code;
    return false;
  };
  const SafeLoadResult result = SafeLoadFile(path, loader);
  if (source != nullptr) {
    *source = result == SafeLoadResult::LoadedFromBackup ? RecorderHeaderSource::Backup
              : foreignBackup                           ? RecorderHeaderSource::ForeignBackup
                                                        : RecorderHeaderSource::File;
  }
  if (result == SafeLoadResult::Missing) return FileDescriptor;
  if (!SafeLoadSucceeded(result)) code = firstFailure != NoError ? firstFailure : FileDescriptor;
  if (code == NoError) {
    header = loaded;
  } else {
    MainLog.WriteLog(0, L"Recording header %s cannot be read: %d (%s)", path, static_cast<int>(code),
                     GetRetLogText(code));
  }
  return code;
}

namespace {

// The new folder takes its name only with its header whole on the disc, and the content
// the fill gives it: a kill leaves no folder that fails to open, that a retry would meet,
// or that holds a part of what it was made for.
m7100::Ret SaveNewRecorderProject(m7100::ProjectRecorder& project, const std::wstring& folder,
                                  const std::wstring& name, const RecorderFill& fill) {
  const m7100::Ret result = MakeFolderWhole(JoinPath(folder, name), [&](const std::wstring&) {
    project.folder = folder;
    project.name = name + kTempCopySuffix;
    m7100::Ret made = project.SaveHeader();
    project.Close();
    if (made != m7100::NoError || !fill) return made;
    m7100::ProjectRecorder opened;
    made = opened.Open(folder, name + kTempCopySuffix);
    if (made == m7100::NoError) made = fill(opened);
    opened.Close();
    return made;
  });
  project.Close();
  return result;
}

}  // namespace

m7100::Ret CreateRecorderProject(const std::wstring& folder, const std::wstring& name, const RecorderFill& fill) {
  if (FileExists(JoinPath(folder, name))) return m7100::ItemExists;
  m7100::ProjectRecorder project;
  return SaveNewRecorderProject(project, folder, name, fill);
}

m7100::Ret CreateRecorderProjectFrom(const std::wstring& folder, const std::wstring& newName,
                                     const std::wstring& sourceName) {
  m7100::ProjectRecorder source;
  const m7100::Ret opened = source.Open(folder, sourceName);
  if (opened != m7100::NoError) return opened;
  if (FileExists(JoinPath(folder, newName))) return m7100::ItemExists;
  m7100::ProjectRecorder copy;
  copy.SetHeader(&source.GetHeader());
  return SaveNewRecorderProject(copy, folder, newName, nullptr);
}

m7100::Ret DeleteRecorderProject(const std::wstring& folder, const std::wstring& name) {
  const std::wstring path = JoinPath(folder, name);
  const m7100::Ret deleted = DeleteDir(path);
  if (deleted == m7100::NoError) return deleted;
  return DeleteFileProgress(path) == m7100::NoError ? m7100::NoError : deleted;
}

m7100::Ret ClearRecorderProject(const std::wstring& folder, const std::wstring& name) {
  // The header and its backup are the recording's settings; everything else is recorded.
  const std::wstring path = JoinPath(folder, name);
  std::vector<WIN32_FIND_DATAW> listing;
  const m7100::Ret listed = ListFolder(listing, path, L"*");
  if (listed != m7100::NoError) return listed;
  const std::wstring backup = std::wstring(kRecorderHeaderFileName) + kSafeSaveBackupSuffix;
  for (const WIN32_FIND_DATAW& entry : listing) {
    const std::wstring entryName = entry.cFileName;
    if (entryName == kRecorderHeaderFileName || entryName == backup) continue;
    const m7100::Ret deleted = DeletePathPlain(JoinPath(path, entryName));
    if (deleted != m7100::NoError) return deleted;
  }
  return m7100::NoError;
}

bool RecorderHasData(const std::wstring& folder, const std::wstring& name) {
  return GetFileSize64(JoinPath3(folder, name, kRecorderDataFileName)) > 0;
}

bool RecorderHasNotices(const std::wstring& folder, const std::wstring& name) {
  return FileExistsIn(JoinPath(folder, name), kRecorderNoticesFileName);
}

std::wstring MakeNoticesTxtPath(const std::wstring& projectPath) {
  return JoinPath(projectPath, kRecorderNoticesFileName);
}
