/*
 * Adds a replay position, a changeable setup and a preview to an opened recording. OpenRecord must
 * succeed first; StartReplay then opens the data and fixes the starting block, after which
 * ReadBlock moves through the file while NextBlock counts the position separately, until
 * StopReplay closes the data. Position and file have separate locks that are taken one after the
 * other, not nested. Channel changes go to replaySetup_ only, and GetPreviewScale compares it with
 * the header's setup to rescale the preview.
 */
#include "boards/RecordPlayer.h"

#include <algorithm>

#include "datamodel/units/Unit.h"
#include "texts/UnitTexts.h"

namespace {

int ChannelIndex(int i) { return i >= 0 && i < kAcChannelSlots ? i : 0; }

}  // namespace

bool RecordPlayer::OpenRecord(const std::wstring& newFolder, const std::wstring& newName, bool buildPreview) {
  {
    std::lock_guard<std::mutex> lock(positionLock_);
    position_ = 0;
    mark_ = 0;
    // Counts as a move, so the first replay starts at block 0 whatever the mode is.
    moved_ = true;
  }
  damagedBlock_ = -1;
  if (Open(newFolder, newName) != m7100::NoError) return false;
  replaySetup_ = GetHeader().recordingSetup;
  // Becomes -1 for a recording without whole blocks, which the check below and the clamp in
  // SetPosition allow for.
  lastBlock_ = BlockCount() - 1;
  headAtStart_ = false;
  // The ends of the first whole block tell where the heads lie, as the speed change finds
  // them; a header may claim a block of any size, so the block is never taken whole.
  if (lastBlock_ >= 0 && OpenDataForRead() == m7100::NoError) {
    headAtStart_ = DataHeadFirst();
    CloseData();
  }
  if (buildPreview) BuildPreview();
  return true;
}

void RecordPlayer::Close() {
  // The preview was built on this recording, so it has to go before the base class closes it.
  preview_.Clear();
  ProjectRecorder::Close();
}

void RecordPlayer::BuildPreview() {
  if (preview_.HasChannels()) return;
  preview_.Build(this, headAtStart_);
  SelectFirstAcItem();
}

void RecordPlayer::SelectFirstAcItem() {
  std::uint32_t index = 0;
  for (int i = 0; i < preview_.GetItemCount(); ++i) {
    if (preview_.GetItem(i)->kind == RecordPreviewItem::kAc) {
      index = static_cast<std::uint32_t>(i);
      break;
    }
  }
  std::lock_guard<std::mutex> lock(itemLock_);
  currentItem_ = index;
}

void RecordPlayer::NextPreviewItem() {
  // GetCurrentPreviewIndex takes itemLock_ itself and std::mutex is not recursive, so the check
  // has to come before the lock.
  if (static_cast<int>(GetCurrentPreviewIndex()) + 1 >= preview_.GetItemCount()) return;
  std::lock_guard<std::mutex> lock(itemLock_);
  ++currentItem_;
}

void RecordPlayer::PrevPreviewItem() {
  if (GetCurrentPreviewIndex() == 0) return;
  std::lock_guard<std::mutex> lock(itemLock_);
  --currentItem_;
}

std::uint32_t RecordPlayer::GetCurrentPreviewIndex() const {
  std::lock_guard<std::mutex> lock(itemLock_);
  return currentItem_;
}

RecordPreviewItem* RecordPlayer::GetCurrentPreviewItem() const {
  std::lock_guard<std::mutex> lock(itemLock_);
  return preview_.GetItem(static_cast<int>(currentItem_));
}

// The outputs are set to neutral values first, so a false result leaves 1, 0 and an empty text. AC
// and tacho factors are ratios of recorded to replay setting: an AC sensitivity of 100 in the
// header and 50 in the replay setup gives 2. DC uses the replay sensor alone: sensitivity 4 and
// offset 3 give factor 0.25 and offset -3.
bool RecordPlayer::GetPreviewScale(int index, double& factor, double& offset, CString& unit) const {
  factor = 1.0;
  offset = 0.0;
  unit.Empty();
  const RecordPreviewItem* item = preview_.GetItem(index);
  if (item == nullptr) return false;
  const RecordingSetup& own = GetHeader().recordingSetup;
  const int c = item->channel;
  switch (item->kind) {
    case RecordPreviewItem::kAc: {
      const AcSensor& replay = replaySetup_.acSensors[ChannelIndex(c)];
      factor = static_cast<double>(own.acSensors[ChannelIndex(c)].sensitivity) / replay.sensitivity;
      FormatUnitTo(unit, &replay.unit);
      return true;
    }
    case RecordPreviewItem::kDc: {
      const DcSensor& replay = replaySetup_.dcSensors[c >= 0 && c < kDcChannelSlots ? c : 0];
      factor = 1.0 / replay.sensitivity;
      offset = -static_cast<double>(replay.offset);
      FormatUnitTo(unit, &replay.unit);
      return true;
    }
    case RecordPreviewItem::kTacho:
      factor = GetSpeedUnitCoef() *
               (own.tachoSensor.pulsesPerRotation / replaySetup_.tachoSensor.pulsesPerRotation);
      unit = GetSpeedUnitText();
      return true;
    default:
      return false;
  }
}

bool RecordPlayer::GetCurrentPreviewScale(double& factor, double& offset, CString& unit) const {
  return GetPreviewScale(static_cast<int>(GetCurrentPreviewIndex()), factor, offset, unit);
}

bool RecordPlayer::StartReplay(std::uint32_t blocksBack) {
  if (OpenDataForRead() != m7100::NoError) return false;
  settable_ = false;
  damagedBlock_ = -1;
  std::int64_t start = 0;
  {
    std::lock_guard<std::mutex> lock(positionLock_);
    // A position set from outside takes precedence over the mode, for this one start: moved_ is
    // cleared below.
    if (!moved_) {
      if (mode_ == kFromBeginning) position_ = 0;
      if (mode_ == kFromMark) position_ = mark_;
    }
    // Starting on the last block or beyond begins again at 0.
    if (position_ >= lastBlock_) position_ = 0;
    // The mark is taken before stepping back: from position 10 with 3 blocks back, the mark is 10
    // and reading starts at 7. A later start from the mark thus does not slip back further each
    // time.
    mark_ = position_;
    position_ = std::max<std::int64_t>(position_ - blocksBack, 0);
    start = position_;
  }
  {
    std::lock_guard<std::mutex> lock(fileLock_);
    SeekDataBlock(start);
  }
  moved_ = false;
  return true;
}

void RecordPlayer::StopReplay() {
  CloseData();
  settable_ = true;
}

bool RecordPlayer::ReadBlock(void* buffer, std::uint32_t bytes) {
  std::lock_guard<std::mutex> lock(fileLock_);
  return ReadData(buffer, bytes) == m7100::NoError;
}

// Moves only the file; position_ wraps on its own in NextBlock.
bool RecordPlayer::Rewind() {
  std::lock_guard<std::mutex> lock(fileLock_);
  return SeekDataBlock(0);
}

FILETIME RecordPlayer::ReplayTime() {
  std::lock_guard<std::mutex> lock(fileLock_);
  return CurrentTime();
}

void RecordPlayer::NextBlock() {
  std::lock_guard<std::mutex> lock(positionLock_);
  if (++position_ > lastBlock_) position_ = 0;
}

void RecordPlayer::MarkDamaged() {
  std::lock_guard<std::mutex> lock(positionLock_);
  // The position has already stepped past the block: 5 means block 4, and 0 means that it wrapped,
  // so the last block is meant.
  damagedBlock_ = position_ > 0 ? position_ - 1 : lastBlock_;
}

void RecordPlayer::SetPosition(std::int64_t block) {
  if (!settable_) return;
  std::lock_guard<std::mutex> lock(positionLock_);
  // The inner max keeps the upper bound at 0 or above, since std::clamp is undefined when the
  // upper bound lies below the lower.
  position_ = std::clamp<std::int64_t>(block, 0, std::max<std::int64_t>(lastBlock_, 0));
  moved_ = true;
}

std::int64_t RecordPlayer::GetPosition() const {
  std::lock_guard<std::mutex> lock(positionLock_);
  return position_;
}

std::int64_t RecordPlayer::GetPositionTime() const {
  std::lock_guard<std::mutex> lock(positionLock_);
  return DurationOfBlocks(position_);
}

bool RecordPlayer::IsAtStart() const {
  std::lock_guard<std::mutex> lock(positionLock_);
  return position_ == 0 && mark_ == 0;
}

// The pointer leads into the replay setup itself, so writing through it changes the replay but not
// the header.
AcSensor* RecordPlayer::GetAcChannel(int i) { return &replaySetup_.acSensors[ChannelIndex(i)]; }

void RecordPlayer::SetAcChannel(int i, const AcSensor* sensor) {
  if (sensor != nullptr && i >= 0 && i < kAcChannelSlots) replaySetup_.acSensors[i] = *sensor;
}

DcSensor* RecordPlayer::GetDcChannel(int i) {
  return &replaySetup_.dcSensors[i >= 0 && i < kDcChannelSlots ? i : 0];
}

void RecordPlayer::SetDcChannel(int i, const DcSensor* sensor) {
  if (sensor != nullptr && i >= 0 && i < kDcChannelSlots) replaySetup_.dcSensors[i] = *sensor;
}

void RecordPlayer::SetTachoChannel(int i, const TachoSensor* sensor) {
  if (sensor != nullptr && i == 0) replaySetup_.tachoSensor = *sensor;
}
