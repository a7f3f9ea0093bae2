/*
 * Translates an old job into the current format by picking fields out of fixed byte offsets and
 * writing them again through the current settings, channel entry and run record classes. Run
 * checks the version word, writes the new one and hands both streams to ConvertOldBalancerFile,
 * which maps the settings block first, then the run records one at a time. The new file thus holds
 * the version, the settings, one channel entry per plane and the runs. Both streams only move
 * forward, so each read relies on the one before having taken exactly its block.
 */
#include "projects/BalancerConverter.h"

#include <cstring>

#include "core/fs/FileOps.h"
#include "core/fs/LongProcessListener.h"
#include "core/fs/Paths.h"
#include "core/io/StreamFileBuffered.h"
#include "core/log/Logger.h"
#include "files/BalancerRunRecord.h"
#include "files/BalancerSettings.h"
#include "projects/OldUnit.h"
#include "projects/ProjectBalancer.h"

namespace {

// Sizes in bytes, shared by versions 0, 1 and 2. With the 4-byte version word, a job of three runs
// takes 4 + 155 + 3 * 128 = 543 bytes.
constexpr std::uint32_t kOldSettingsSize = 155;
constexpr std::uint32_t kOldRecordSize = 128;
constexpr std::uint32_t kLastOldVersion = 2;

// The low word comes first, and the high one is widened before the shift because shifting a 32-bit
// value by 32 is undefined. Copying the bits avoids alignment and aliasing trouble: words 0 and
// 0x3FF00000 give 1.0.
double DoubleAt(const unsigned char* bytes) {
  const std::uint64_t bits = static_cast<std::uint64_t>(OldU32At(bytes)) | static_cast<std::uint64_t>(OldU32At(bytes + 4))
                                                                              << 32;
  double value = 0.0;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

float FloatAt(const unsigned char* bytes) {
  const std::uint32_t bits = OldU32At(bytes);
  float value = 0.0f;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

std::int32_t I32At(const unsigned char* bytes) { return static_cast<std::int32_t>(OldU32At(bytes)); }

// Init comes first, so a field not assigned below keeps the value it set. On false the settings
// are half filled and must be dropped.
bool MapOldSettings(const unsigned char* b, BalancerSettings& settings) {
  settings.Init(nullptr);
  const std::uint32_t mode = OldU32At(b + 50);
  if (mode > 3) return false;
  settings.mode = mode;
  const std::int32_t direction = I32At(b + 54);
  // An out-of-range direction does not refuse the file as a bad mode does: 2 stays 2, while 3 and
  // -1 become 0.
  settings.rotationDirection = direction < 0 || direction >= 3 ? 0 : static_cast<std::uint32_t>(direction);
  const std::int32_t option = I32At(b + 58);
  settings.twoValuedOption = option < 0 || option >= 2 ? 0 : static_cast<std::uint32_t>(option);
  // One old unit supplies two fields, the unit and the detector, so it is kept in a local. Units
  // lie 12 bytes apart: 62, 74, 86.
  const OldUnit amplitude = OldUnit::FromBytes(b + 62);
  settings.amplitudeUnit = amplitude.ToUnit();
  settings.amplitudeMode = MapOldBalancerDetector(amplitude.detector);
  settings.speedUnit = OldUnit::FromBytes(b + 74).ToUnit();
  settings.massUnit = OldUnit::FromBytes(b + 86).ToUnit();
  settings.setting32 = OldU32At(b + 98);
  settings.averageCount = b[110];
  settings.nominalSpeedHz = FloatAt(b + 119);
  settings.fixedPositions1 = b[123];
  return true;
}

// Nothing is range-checked here. The last value read ends at byte 95, so bytes 96 to 127 of the
// old record are dropped.
BalancerRunRecord MapOldRecord(const unsigned char* b) {
  BalancerRunRecord record;
  record.status = b[0];
  record.entered = b[1];
  record.time.dwLowDateTime = OldU32At(b + 2);
  record.time.dwHighDateTime = OldU32At(b + 6);
  record.laterCorrection = OldU32At(b + 10);
  record.runKind = OldU32At(b + 14);
  record.sensorIndex = b[18];
  record.channel = b[19];
  const OldUnit amplitude = OldUnit::FromBytes(b + 20);
  record.amplitudeUnit = amplitude.ToUnit();
  record.detector = static_cast<std::uint32_t>(MapOldBalancerDetector(amplitude.detector));
  record.speedUnit = OldUnit::FromBytes(b + 32).ToUnit();
  record.massUnit = OldUnit::FromBytes(b + 44).ToUnit();
  record.amplitude = DoubleAt(b + 56);
  record.phase = DoubleAt(b + 64);
  record.speed = DoubleAt(b + 72);
  record.weightMass = DoubleAt(b + 80);
  record.weightAngle = DoubleAt(b + 88);
  return record;
}

void Advance(m7100::ILongProcessListener* listener, std::uint64_t bytes) {
  if (listener) listener->Advance(bytes);
}

bool Cancelled(m7100::ILongProcessListener* listener) { return listener && listener->cancel; }

}  // namespace

// The result is within 1 to 3 for every input, since unknown codes fall through to 3.
int MapOldBalancerDetector(std::uint32_t oldCode) {
  if (oldCode == 2) return 1;
  if (oldCode == 3) return 2;
  return 3;
}

bool ConvertOldBalancerFile(m7100::Stream& oldStream, m7100::Stream& newStream,
                            m7100::ILongProcessListener* listener) {
  unsigned char block[kOldSettingsSize];
  BalancerSettings settings;
  if (!oldStream.Read(block, kOldSettingsSize) || !MapOldSettings(block, settings)) return false;
  if (!settings.Write(newStream)) return false;
  // The 4 stands for the version word that Run has already read, so that the count can reach the
  // file size Run set as the total.
  Advance(listener, 4 + kOldSettingsSize);
  // Channel entries are made here, not read: two planes get channels 0 and 1.
  for (int plane = 0; plane < settings.PlaneCount(); ++plane) {
    BalancerChannelEntry entry;
    entry.channel = static_cast<std::uint8_t>(plane);
    if (!entry.Write(newStream)) return false;
  }
  unsigned char old[kOldRecordSize];
  while (oldStream.Read(old, kOldRecordSize)) {
    if (!MapOldRecord(old).Write(newStream)) return false;
    Advance(listener, kOldRecordSize);
    // A cancel still returns true with runs missing, so the caller has to look at the cancel flag
    // itself.
    if (Cancelled(listener)) break;
  }
  return true;
}

namespace m7100 {

BalancerConverter::BalancerConverter(const std::wstring& folder, const std::wstring& name,
                                     ILongProcessListener* listener)
    : LongProcess(listener), folder_(folder), name_(name) {}

int BalancerConverter::Run() {
  const std::wstring source = JoinPath(folder_, name_);
  if (!IsValidFileName(name_)) return Conversion;
  // The converted job is written beside the old one under a name that no listing
  // removes, and takes the job's name in one rename: the job is the old one or the new
  // one at every instant, and a conversion cut short leaves at most that file, which
  // the next conversion writes again.
  const std::wstring temporary = source + kTempCopySuffix;
  // One backup of the old job, whichever conversion made it.
  const std::wstring backup = JoinPath(folder_, InsertBeforeExtension(name_, L"_back") + L"01");
  if (listener_) {
    listener_->Init(GetFileSize64(source));
    listener_->OnProgress();
  }
  bool converted = false;
  {
    // Both streams go out of scope with this block, before the steps below delete, copy or rename
    // their paths.
    StreamFileBuffered oldFile;
    std::uint32_t version = 0;
    if (oldFile.OpenRead(source.c_str()) && oldFile.ReadU32(version) && version <= kLastOldVersion) {
      StreamFileBuffered newFile;
      converted = newFile.Create(temporary.c_str()) && newFile.WriteU32(ProjectBalancer::kVersion) &&
                  ConvertOldBalancerFile(oldFile, newFile, listener_) && newFile.Commit();
      // A close that fails also counts as a failed conversion, even after a good commit.
      if (!newFile.Close()) converted = false;
    }
  }
  // Tested before the result, because a cancelled conversion may report success with only part of
  // the runs, and that file must not replace the job.
  if (listener_ && listener_->cancel) {
    DeletePathPlain(temporary);
    return 0;
  }
  if (!converted) {
    MainLog.WriteLog(0, L"Balancer: cannot convert %s", source);
    DeletePathPlain(temporary);
    return Conversion;
  }
  // The old job is copied, not moved, to the backup: moving it would leave no job
  // under the name until the converted one took it.
  if (CopyFileSafe(source, backup, nullptr, &error_) != NoError) {
    MainLog.WriteLog(0, L"Balancer: cannot keep %s as %s", source, backup);
    DeletePathPlain(temporary);
    return Conversion;
  }
  if (!move_file(&error_, temporary, source) || !sync_parent(&error_, source)) {
    // A rename either happened or not; when not, the old job is still in place.
    MainLog.WriteLog(0, L"Balancer: cannot put the converted %s in place", source);
    // If the temporary file is still there, the rename did not happen and the backup is not
    // needed. If it is gone, only the sync failed, and the backup stays as the copy of the old
    // job.
    if (FileExists(temporary)) {
      DeletePathPlain(temporary);
      DeletePathPlain(backup);
    }
    return Conversion;
  }
  return 0;
}

}  // namespace m7100
