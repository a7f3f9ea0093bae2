#include "records/RecConverter.h"

#include <algorithm>
#include <cwchar>
#include <limits>

#include "core/fs/FileOps.h"
#include "core/fs/FileSystem.h"
#include "core/fs/LongProcessListener.h"
#include "core/fs/Paths.h"
#include "core/io/StreamFileBuffered.h"
#include "core/log/Logger.h"
#include "core/values/FileTimes.h"
#include "projects/OldRecHeader.h"
#include "projects/ProjectRecorder.h"
#include "records/RecordChecks.h"

namespace {

// The millivolts of one 24-bit count and of one DC count.
constexpr double kAcMvPerCount = 13800.0 / 8388608.0;
constexpr float kDcMvPerCount = 0.7354736328125f;
constexpr std::uint32_t kVersion2HeaderBytes = 183;

std::int32_t Sample24(const BYTE* p) {
  const auto raw = static_cast<std::uint32_t>(p[0] | (p[1] << 8) | (p[2] << 16));
  return static_cast<std::int32_t>(raw << 8) >> 8;
}

bool CreateIn(m7100::StreamFileBuffered& stream, const std::wstring& folder, const wchar_t* name) {
  return stream.Create(JoinPath(folder, name).c_str());
}

// Flushed, synced and closed; false when any of it failed.
bool CloseWritten(m7100::StreamFileBuffered& stream) {
  const bool ok = stream.GetError() == 0 && stream.Flush() && stream.Commit();
  stream.Close();
  return ok;
}

}  // namespace

RecConverter::RecConverter(const std::wstring& folder, const std::wstring& name, m7100::ILongProcessListener* listener)
    : LongProcess(listener), folder_(folder), name_(name) {}

bool RecConverter::Cancelled() const { return listener_ != nullptr && listener_->cancel.load(); }

void RecConverter::Advance(std::uint64_t bytes) {
  if (listener_ != nullptr) listener_->Advance(bytes);
}

void RecConverter::Recover(const std::wstring& folder, const std::wstring& name) {
  const std::wstring target = JoinPath(folder, name);
  if (HasSetAsideFolder(target)) RecoverFolderCopy(target);
}

m7100::Ret RecConverter::ListRepaired(std::vector<WIN32_FIND_DATAW>& listing, const std::wstring& folder) {
  const m7100::Ret listed = ListFolderRepair(listing, folder, L"*");
  if (listed != m7100::NoError) return listed;
  // The repair listing lists a set-aside file as any other: one that a conversion set
  // aside, and marked so, is an old record's (rare, so the folder is listed once more only
  // then). A file that merely has such a name is the user's.
  bool recovered = false;
  for (const WIN32_FIND_DATAW& entry : listing) {
    if (IsDirAttribute(entry)) continue;
    std::wstring name = entry.cFileName;
    for (const wchar_t* suffix : {kBackupSuffix, kKeptAsideSuffix}) {
      if (!name.ends_with(suffix)) continue;
      name.resize(name.size() - std::wcslen(suffix));
      if (!HasSetAsideFolder(JoinPath(folder, name))) break;
      Recover(folder, name);
      recovered = true;
      break;
    }
  }
  if (!recovered) return m7100::NoError;
  listing.clear();
  return ListFolderRepair(listing, folder, L"*");
}

int RecConverter::Run() {
  Recover(folder_, name_);
  // Named as unfinished from its first call: whatever stage a kill ends, the repair
  // listing removes the work folder, never lists it as a record.
  const std::wstring unique = MakeUniquePath(folder_, InsertBeforeExtension(name_, L"_tmp"));
  const std::wstring temporary = unique.empty() ? unique : unique + kTempCopySuffix;
  if (temporary.empty() || CreateDirTree(temporary) != m7100::NoError) return m7100::DirNotCreated;
  if (CreateFileIn(temporary, kErrorMarkerName) != m7100::NoError) return Abandon(temporary, m7100::DirNotCreated);
  if (listener_ != nullptr) {
    listener_->Init(GetFileSize64(JoinPath(folder_, name_)));
    listener_->OnProgress();
  }
  const int converted = Convert(temporary);
  if (Cancelled()) return Abandon(temporary, m7100::NoError);
  if (converted != m7100::NoError) {
    MainLog.WriteLog(0, L"Record conversion of %s failed (%d); the old file is kept", name_, converted);
    return Abandon(temporary, converted);
  }
  return PutInPlace(temporary);
}

int RecConverter::Abandon(const std::wstring& temporary, int code) {
  if (DeleteDir(temporary) != m7100::NoError) MainLog.WriteLog(0, L"Record conversion: cannot delete %s", temporary);
  return code;
}

int RecConverter::Convert(const std::wstring& temporary) {
  m7100::StreamFileBuffered old;
  if (!old.OpenRead(JoinPath(folder_, name_).c_str())) return m7100::Conversion;
  std::uint32_t version = 0;
  if (!old.ReadU32(version)) version = 0;
  old.SeekBegin(0);
  if (version < 2 || version > 4) {
    MainLog.WriteLog(0, L"Record conversion of %s: version %u", name_, version);
    return m7100::Conversion;
  }
  RecorderHeader header;
  const int written = WriteHeader(temporary, old, version, header);
  if (written != m7100::NoError) return written;

  m7100::StreamFileBuffered data, preview;
  if (!CreateIn(data, temporary, kRecorderDataFileName) || !CreateIn(preview, temporary, kRecorderPreviewFileName))
    return m7100::Conversion;
  const bool streamed = ConvertStream(header, old, data, preview);
  const bool dataOk = CloseWritten(data);
  const bool previewOk = CloseWritten(preview);
  return streamed && dataOk && previewOk ? m7100::NoError : m7100::Conversion;
}

int RecConverter::WriteHeader(const std::wstring& temporary, m7100::Stream& old, std::uint32_t version,
                              RecorderHeader& header) {
  const std::size_t sizes[] = {kOldRecHeaderBytesA, kOldRecHeaderBytesB, kOldRecHeaderBytesC};
  std::vector<unsigned char> bytes(sizes[version - 2], 0);
  if (!old.Read(bytes.data(), static_cast<std::uint32_t>(bytes.size()))) return m7100::Conversion;
  bool made = false;
  std::uint32_t oldHeaderBytes = static_cast<std::uint32_t>(bytes.size());
  if (version == 2) {
    made = ConvertOldRecHeaderA(bytes.data(), bytes.size(), header);
    // Version 2 stored no start: the file's last change stands for it.
    header.recordingSetup.startTime = GetFileModifiedFileTime(JoinPath(folder_, name_).c_str());
    oldHeaderBytes = kVersion2HeaderBytes;
    old.SeekBegin(kVersion2HeaderBytes);
  } else {
    made = version == 3 ? ConvertOldRecHeaderB(bytes.data(), bytes.size(), header)
                        : ConvertOldRecHeaderC(bytes.data(), bytes.size(), header);
  }
  if (!made || !CheckRecordGeometry(header.recordingSetup, JoinPath(folder_, name_))) return m7100::Conversion;
  m7100::StreamFileBuffered out;
  if (!CreateIn(out, temporary, kRecorderHeaderFileName) || !out.WriteU32(kRecorderHeaderVersion) ||
      !header.Write(out) || !CloseWritten(out))
    return m7100::Conversion;
  Advance(oldHeaderBytes);
  return m7100::NoError;
}

bool RecConverter::FindFirstHead(m7100::Stream& old) {
  const std::int64_t window = 3 * blockBytes_;
  std::vector<BYTE> bytes(static_cast<std::size_t>(window));
  std::int64_t base = old.Tell();
  for (;;) {
    old.SeekBegin(base);
    const std::int64_t left = old.Size() - base;
    const std::int64_t got = std::min(window, left);
    if (got < kRecorderBlockHeadBytes || !old.Read(bytes.data(), static_cast<std::uint32_t>(got))) return false;
    for (std::int64_t p = 0; p + kRecorderBlockHeadBytes <= got; ++p)
      if (m7100::ProjectRecorder::IsValidBlockHead(bytes.data() + p)) return old.SeekBegin(base + p);
    if (got < window) return false;
    base += got - (kRecorderBlockHeadBytes - 1);  // a head may straddle two windows
  }
}

void RecConverter::PrepareFrame(const RecorderHeader& header) {
  setup_ = header.recordingSetup;
  int slot = 0;
  speedSlot_ = setup_.HasTacho() ? slot++ : -1;
  for (unsigned c = 0; c < 4; ++c) dcSlot_[c] = setup_.IsDcChannelOn(c) ? slot++ : -1;
  for (unsigned c = 0; c < 4; ++c) {
    acSlot_[c] = -1;
    if (!setup_.IsAcChannelOn(c)) continue;
    acSlot_[c] = slot;
    slot += 2;
    acFactor_[c] = setup_.channelGains[c] * kAcMvPerCount / setup_.acSensors[c].sensitivity;
  }
  frame_.assign(static_cast<std::size_t>(slot), 0.0f);
  meter_.Init(setup_.GetSampleRate(), setup_.tachoSensor.pulsesPerRotation, setup_.tachoSensor.minSpeed, 8, 10);
}

bool RecConverter::ConvertStream(const RecorderHeader& header, m7100::Stream& old, m7100::Stream& data,
                                 m7100::Stream& preview) {
  blockBytes_ = header.recordingSetup.BlockBytes();
  if (!FindFirstHead(old)) return true;
  PrepareFrame(header);
  block_.assign(static_cast<std::size_t>(blockBytes_), 0);
  const auto bytes = static_cast<std::uint32_t>(blockBytes_);
  while (!Cancelled() && old.Read(block_.data(), bytes) && DecodeFrame()) {
    if (!data.Write(block_.data(), bytes)) return false;
    for (float value : frame_)
      if (!preview.WriteFloat(value)) return false;
    Advance(bytes);
  }
  return true;
}

bool RecConverter::DecodeFrame() {
  const BYTE* head = block_.data();
  if (!m7100::ProjectRecorder::IsValidBlockHead(head)) return false;
  for (int c = 0; c < 4; ++c) {
    if (acSlot_[c] < 0) continue;
    frame_[acSlot_[c]] = std::numeric_limits<float>::max();
    frame_[acSlot_[c] + 1] = -std::numeric_limits<float>::max();
  }
  for (int j = 0; j < 4; ++j) {
    if (dcSlot_[j] < 0) continue;
    const auto raw = static_cast<std::int16_t>((head[7 + 2 * j] << 8) | head[8 + 2 * j]);
    const DcSensor& dc = setup_.dcSensors[j];
    frame_[dcSlot_[j]] = (static_cast<float>(raw) * kDcMvPerCount - dc.offset) / dc.sensitivity;
  }
  const BYTE* p = head + kRecorderBlockHeadBytes;
  for (std::int32_t g = 0; g < setup_.groupsPerBlock; ++g) {
    const BYTE* groupEnd = p + setup_.GroupBytes() - 1;
    for (int i = 0; i < 8; ++i) {
      for (int k = 0; k < 4; ++k) {
        const int c = setup_.channelNumbers[k];
        if (acSlot_[c] < 0) continue;
        const auto value = static_cast<float>(Sample24(p) * acFactor_[c]);
        frame_[acSlot_[c]] = std::min(frame_[acSlot_[c]], value);
        frame_[acSlot_[c] + 1] = std::max(frame_[acSlot_[c] + 1], value);
        p += 3;
      }
      if (speedSlot_ >= 0) {
        bool newValue = false;
        meter_.Process(((*groupEnd >> i) & 1) != 0, newValue);
        frame_[speedSlot_] = static_cast<float>(meter_.GetSpeed());
      }
    }
    p = groupEnd + 1;
  }
  return true;
}

int RecConverter::PutInPlace(const std::wstring& temporary) {
  const std::wstring source = JoinPath(folder_, name_);
  const std::wstring backup = MakeBackupPath(source);
  if (backup.empty()) {
    MainLog.WriteLog(0, L"Record conversion: no backup name for %s", source);
    return Abandon(temporary, m7100::Conversion);
  }
  // The old file leaves the name under a set-aside name that says it is kept, and the
  // converted folder takes the name still marked unfinished: a kill up to its unmarking
  // leaves the old file where Recover puts it back (the marked folder going); a kill
  // after it leaves the converted folder whole under the name, and Recover gives the old
  // file its backup name, as the last step here does.
  const std::wstring setAside = source + kKeptAsideSuffix;
  // Marked as set aside, or the listings would take it for a file of the user's; never
  // over a file of that name.
  if (SetFolderAside(source, kKeptAsideSuffix) != m7100::NoError) {
    MainLog.WriteLog(0, L"Record conversion: cannot set %s aside", source);
    Recover(folder_, name_);
    return Abandon(temporary, m7100::Conversion);
  }
  if (!m7100::move_file(&error_, temporary, source) || !m7100::sync_parent(nullptr, source)) {
    MainLog.WriteLog(0, L"Record conversion: cannot put the converted %s in place", source);
    // Without the new folder whole under the name, the old file goes back there.
    Recover(folder_, name_);
    return Abandon(temporary, m7100::Conversion);
  }
  // The converted tree goes to the disc before the marker declares it complete.
  if (DeleteErrorMarker(source) != m7100::NoError && FileExistsIn(source, kErrorMarkerName)) {
    MainLog.WriteLog(0, L"Record conversion: the converted %s cannot be declared complete", source);
    Recover(folder_, name_);
    return m7100::Conversion;
  }
  if (PutSetAsideFolder(setAside, backup) != m7100::NoError)
    MainLog.WriteLog(0, L"Record conversion: cannot keep the old %s as %s", source, backup);
  return m7100::NoError;
}
