/*
 * Reduces a chosen stretch of a record to a minimum and maximum per channel and point, computed by
 * a background thread. Build copies the record's geometry, creates one item per active channel and
 * starts the whole record. ComputeRange corrects the stretch and picks the source: DataWorker
 * decodes blocks sample by sample, PreviewWorker reads ready values per block. Both widen the
 * items' working ranges and publish a count of final points, which TakeNewData uses to copy
 * finished points to the shown arrays. The geometry, paths and working arrays carry no lock of
 * their own, so Stop has to join the worker before they are changed.
 */
#include "boards/RecordPreview.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "boards/RecordPlayer.h"
#include "core/io/StreamFile.h"
#include "core/log/Logger.h"

namespace {

// Assembles the value from little-endian bytes, so p needs no alignment. Bytes 00 00 80 3F give
// the bits 0x3F800000, which is 1.0.
float FloatAt(const BYTE* p) {
  const std::uint32_t bits = static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
                             (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
  return std::bit_cast<float>(bits);
}

}  // namespace

RecordPreview::RecordPreview() : workMarks_(kMaxPoints, 0), shownMarks_(kMaxPoints, 0) {}

// Clear joins the worker; destroying a thread that is still joinable would end the program.
RecordPreview::~RecordPreview() { Clear(); }

std::vector<std::unique_ptr<RecordPreviewItem>>& RecordPreview::ListOf(std::int32_t kind) {
  if (kind == RecordPreviewItem::kTacho) return tachoItems_;
  return kind == RecordPreviewItem::kDc ? dcItems_ : acItems_;
}

int RecordPreview::GetItemCount() const {
  return static_cast<int>(tachoItems_.size() + dcItems_.size() + acItems_.size());
}

// Walks the lists in turn and takes the size of each passed list off the index. With 1 tacho, 2 DC
// and 3 AC items, index 4 becomes 3, then 1, and gives the second AC item. An index outside all
// lists gives null.
RecordPreviewItem* RecordPreview::GetItem(int index) const {
  if (index < 0) return nullptr;
  auto i = static_cast<std::size_t>(index);
  for (const auto* list : {&tachoItems_, &dcItems_, &acItems_}) {
    if (i < list->size()) return (*list)[i].get();
    i -= list->size();
  }
  return nullptr;
}

// Clear leaves error_ alone, so the text outlives the emptied preview. The result is false so that
// Build can return the call directly.
bool RecordPreview::Fail(const wchar_t* text) {
  Clear();
  error_ = text;
  return false;
}

// The items must exist before ComputeAll, because ComputeRange starts no worker for an empty
// preview. Clear comes first since a running worker uses the decoder and the lists changed here.
bool RecordPreview::Build(RecordPlayer* player, bool headAtStart) {
  Clear();
  error_.Empty();
  if (player == nullptr) return Fail(L"invalid arg");
  if (!player->GetDataPath(dataPath_) || !player->GetPreviewPath(previewPath_)) return Fail(L"record not opened");
  const RecordingSetup& setup = player->GetHeader().recordingSetup;
  blockCount_ = player->BlockCount();
  previewFrames_ = player->PreviewFrameCount();
  samplesPerBlock_ = setup.SamplesPerBlock();
  totalSamples_ = blockCount_ * samplesPerBlock_;
  blockBytes_ = static_cast<std::int32_t>(setup.BlockBytes());
  previewFrameBytes_ = player->PreviewFrameBytes();
  blockDuration_ = player->BlockDuration();
  // Past this test samplesPerBlock_ is not 0, which the divisions in ComputeRange rely on.
  if (totalSamples_ <= 0) return Fail(L"no data");
  std::fill(workMarks_.begin(), workMarks_.end(), 0);
  std::fill(shownMarks_.begin(), shownMarks_.end(), 0);
  // The tail holds the flags latched during recording: RecordProcessor::WriteStatus stores ICP
  // errors in acFlagA and overloads in acFlagB and dcFlag.
  const RecorderTail& tail = player->GetTail();
  for (int c = 0; c < kAcChannelSlots; ++c) {
    if (setup.IsAcChannelOn(static_cast<unsigned>(c)))
      acItems_.push_back(std::make_unique<RecordPreviewItem>(RecordPreviewItem::kAc, c, tail.acFlagA[c] != 0,
                                                             tail.acFlagB[c] != 0));
  }
  for (int c = 0; c < kDcChannelSlots; ++c) {
    if (setup.IsDcChannelOn(static_cast<unsigned>(c)))
      dcItems_.push_back(std::make_unique<RecordPreviewItem>(RecordPreviewItem::kDc, c, false, tail.dcFlag[c] != 0));
  }
  if (setup.HasTacho() != 0)
    tachoItems_.push_back(std::make_unique<RecordPreviewItem>(RecordPreviewItem::kTacho, 0, false, false));
  if (!decoder_.Setup(setup, headAtStart, setup.HasTacho() != 0, false)) {
    // A geometry the decoder refuses would be read past its frames.
    MainLog.WriteLog(0, L"RecordPreview: %s", decoder_.GetSetupError());
    return Fail(L"no data");
  }
  if (GetItemCount() == 0) return Fail(L"no measurements in preview");
  ComputeAll();
  return true;
}

// The worker must be gone before the lists and paths it reads are emptied. The sizes go to 0 too,
// and the conversions test them before dividing.
void RecordPreview::Clear() {
  Stop();
  acItems_.clear();
  dcItems_.clear();
  tachoItems_.clear();
  dataPath_.clear();
  previewPath_.clear();
  blockCount_ = previewFrames_ = samplesPerBlock_ = totalSamples_ = blockDuration_ = 0;
  blockBytes_ = previewFrameBytes_ = 0;
  firstSample_ = lastSample_ = sampleCount_ = firstBlock_ = lastBlock_ = rangeBlocks_ = 0;
  points_ = 0;
  taken_ = 0;
  std::lock_guard<std::mutex> lock(lock_);
  progress_ = 0;
}

// Clearing run_ ends the worker's loop at its next block, so the join waits for the block in hand.
// Without a thread the call only resets the flags.
void RecordPreview::Stop() {
  run_ = false;
  if (worker_.joinable()) worker_.join();
  running_ = false;
}

void RecordPreview::ComputeAll() {
  std::int64_t first = 0;
  std::int64_t last = totalSamples_ - 1;
  ComputeRange(first, last);
}

// Restarts from nothing: progress_ and taken_ go to 0 before the working arrays are reset, so no
// point of the former stretch is counted for the new one.
void RecordPreview::ComputeRange(std::int64_t& first, std::int64_t& last) {
  Stop();
  {
    std::lock_guard<std::mutex> lock(lock_);
    progress_ = 0;
  }
  taken_ = 0;
  if (GetItemCount() == 0) return;
  if (first < 0) first = 0;
  if (last > totalSamples_ - 1) last = totalSamples_ - 1;
  // A single sample counts as an empty stretch too and selects the whole record. The caller's
  // variables receive the ends really used.
  if (first >= last) {
    first = 0;
    last = totalSamples_ - 1;
  }
  firstSample_ = first;
  lastSample_ = last;
  sampleCount_ = last - first + 1;
  std::fill(workMarks_.begin(), workMarks_.end(), 0);
  std::fill(shownMarks_.begin(), shownMarks_.end(), 0);
  for (int i = 0; i < GetItemCount(); ++i) GetItem(i)->ResetWork();
  // With 2048 samples per block, samples 5000 to 9000 lie in blocks 2 to 4, so rangeBlocks_ is 3.
  firstBlock_ = std::min(first / samplesPerBlock_, blockCount_ - 1);
  lastBlock_ = std::min(last / samplesPerBlock_, blockCount_ - 1);
  rangeBlocks_ = lastBlock_ - firstBlock_ + 1;
  bool fromPreviewFile = false;
  // Up to kMaxPoints blocks the samples are decoded, since one value per block could leave points
  // empty; a stretch of 300 samples gets 300 points. Above that every point receives at least one
  // block, so the preview file is enough, provided it has a frame for each block. Otherwise a long
  // stretch is decoded as well.
  if (rangeBlocks_ <= kMaxPoints) {
    points_ = static_cast<int>(std::min<std::int64_t>(sampleCount_, kMaxPoints));
  } else {
    points_ = kMaxPoints;
    fromPreviewFile = previewFrames_ == blockCount_;
  }
  StartWorker(fromPreviewFile);
}

// The flags and the speed state are set before the thread exists, so IsComputing is true at once
// and the worker finds run_ set. Exceptions are caught inside the thread function, because one
// leaving it would end the program.
void RecordPreview::StartWorker(bool fromPreviewFile) {
  Stop();
  speedKnown_ = false;
  speedWait_ = -1;
  run_ = true;
  running_ = true;
  try {
    worker_ = std::thread([this, fromPreviewFile] {
      try {
        if (fromPreviewFile) PreviewWorker();
        else DataWorker();
      } catch (const std::exception& e) {
        MainLog.WriteLog(0, L"RecordPreview: worker failed: %hs", e.what());
      }
      running_ = false;
    });
  } catch (const std::system_error& e) {
    MainLog.WriteLog(0, L"RecordPreview: no worker thread: %hs", e.what());
    run_ = false;
    running_ = false;
  }
}

// The index of the point being filled equals the number of final points before it: at point 7,
// points 0 to 6 are final. Points still waiting for a speed hold the count back, and -1 becomes 0.
// Taking the lock after the working arrays were written makes those writes visible to TakeNewData.
void RecordPreview::Publish(std::int64_t progress) {
  if (speedWait_ >= 0) progress = std::min(progress, speedWait_);
  std::lock_guard<std::mutex> lock(lock_);
  progress_ = std::clamp<std::int64_t>(progress, 0, points_);
}

// The speed meter reads 0 until the stretch's first pulse interval is measured: that is no
// speed of the machine, and drawn it would rise from 0 at the row's start. The points before
// it take the first speed measured; a stretch without a pulse stays at 0 (EndSpeedWait).
void RecordPreview::AddSpeed(int point, double speed) {
  // If points 0 to 4 read 0 and point 5 reads 1500, speedWait_ is 0, points 0 to 4 are filled with
  // 1500 and point 5 is added below. Once a speed is known, a later 0 is taken as a real value.
  if (!speedKnown_) {
    if (speed == 0.0 || !std::isfinite(speed)) {
      if (speedWait_ < 0) speedWait_ = point;
      return;
    }
    speedKnown_ = true;
    for (const auto& item : tachoItems_) {
      for (std::int64_t u = speedWait_ < 0 ? point : speedWait_; u < point; ++u) item->Add(static_cast<int>(u), speed);
    }
    speedWait_ = -1;
  }
  for (const auto& item : tachoItems_) item->Add(point, speed);
}

// Must run before the final Publish, which would otherwise stop at speedWait_ and withhold the
// rest of the strip for every channel.
void RecordPreview::EndSpeedWait(std::int64_t lastPoint) {
  if (speedWait_ < 0) return;
  for (const auto& item : tachoItems_) {
    for (std::int64_t u = speedWait_; u <= lastPoint; ++u) item->Add(static_cast<int>(u), 0.0);
  }
  speedWait_ = -1;
}

// k is the sample's index in the whole record and runs on from block to block. full reports that a
// sample beyond the stretch was met, so no later block can add anything.
void RecordPreview::AddDataBlock(std::int64_t& k, std::int64_t& lastPoint, bool& full) {
  // The recorded tacho bit of each sample (in tacho mode the decoder's own flags are the meter's pulses).
  const BYTE* tacho = decoder_.GetDelayedTacho();
  const double* speeds = decoder_.GetPulseSpeeds();
  const std::int64_t n = std::min<std::int64_t>(decoder_.GetBlockLength(), samplesPerBlock_);
  for (std::int64_t s = 0; s < n; ++s, ++k) {
    // Samples before the stretch would truncate to point 0.
    if (k < firstSample_) continue;
    // With 5000 samples on 1000 points, offset 4999 gives point 999 and offset 5000 gives 1000,
    // which ends the walk in the middle of a block.
    const std::int64_t u = (k - firstSample_) * points_ / sampleCount_;
    if (u >= points_) {
      full = true;
      return;
    }
    lastPoint = u;
    const int point = static_cast<int>(u);
    // Only non-zero marks are stored, so a later sample without a pulse does not wipe out the mark
    // of its point.
    if (tacho != nullptr && tacho[s] != 0) workMarks_[static_cast<std::size_t>(u)] = tacho[s];
    if (!tachoItems_.empty()) AddSpeed(point, speeds != nullptr ? speeds[s] : 0.0);
    // The DC value does not depend on s; adding it at every sample gives it to each point the
    // block covers.
    for (const auto& item : dcItems_) item->Add(point, decoder_.GetDcValue(item->channel));
    for (const auto& item : acItems_) {
      const double* samples = decoder_.GetSamples(item->channel);
      if (samples != nullptr) item->Add(point, samples[s]);
    }
  }
}

void RecordPreview::DataWorker() {
  m7100::StreamFile file;
  if (!file.OpenRead(dataPath_.c_str()) || !file.SeekBegin(firstBlock_ * blockBytes_)) {
    MainLog.WriteLog(0, L"RecordPreview: cannot read the data file");
    run_ = false;
    return;
  }
  decoder_.Reset();
  std::vector<BYTE> block(static_cast<std::size_t>(blockBytes_));
  // Counting starts at the block's first sample, which may lie before firstSample_; AddDataBlock
  // skips up to it.
  std::int64_t k = firstBlock_ * samplesPerBlock_;
  std::int64_t lastPoint = -1;
  bool full = false;
  bool complete = false;
  for (std::int64_t b = firstBlock_; run_; ++b) {
    // A stretch that ends with the last sample of a block never meets a sample beyond it, so full
    // stays false and this test ends the walk.
    if (b > lastBlock_) {
      complete = true;
      break;
    }
    if (!file.Read(block.data(), static_cast<std::uint32_t>(blockBytes_))) break;
    decoder_.Decode(block.data());
    AddDataBlock(k, lastPoint, full);
    if (full) break;
    // Every point before the one still being filled is final.
    Publish(lastPoint);
  }
  // Once the stretch was walked to its end, the last point touched is final too.
  EndSpeedWait(lastPoint);
  // After a stop or a failed read the last point may still lack samples, so only the points before
  // it are published.
  Publish(full || complete ? points_ : lastPoint);
  file.Close();
}

// Walks one frame per block, in the order in which RecordProcessor::Start lays out the values:
// speed, DC values, then minimum and maximum of each AC channel. The frames hold no pulse marks,
// so the tacho marks stay 0 for such a stretch.
void RecordPreview::PreviewWorker() {
  m7100::StreamFile file;
  if (!file.OpenRead(previewPath_.c_str()) || !file.SeekBegin(firstBlock_ * previewFrameBytes_)) {
    MainLog.WriteLog(0, L"RecordPreview: cannot read the preview file");
    run_ = false;
    return;
  }
  std::vector<BYTE> frame(static_cast<std::size_t>(previewFrameBytes_));
  std::int64_t u = 0;
  bool complete = true;
  for (std::int64_t b = firstBlock_; b <= lastBlock_; ++b) {
    if (!run_ || !file.Read(frame.data(), static_cast<std::uint32_t>(previewFrameBytes_))) {
      complete = false;
      break;
    }
    // With 2500 blocks on 1000 points, offsets 0 to 2 fall into point 0, offsets 3 and 4 into
    // point 1.
    u = std::clamp<std::int64_t>((b - firstBlock_) * points_ / rangeBlocks_, 0, points_ - 1);
    const int point = static_cast<int>(u);
    const BYTE* p = frame.data();
    // The layout holds one speed per tacho item; a record has one tacho input.
    if (!tachoItems_.empty()) {
      AddSpeed(point, FloatAt(p));
      p += 4 * tachoItems_.size();
    }
    for (const auto& item : dcItems_) {
      item->Add(point, FloatAt(p));
      p += 4;
    }
    for (const auto& item : acItems_) {
      // Both extremes go through Add, so frames of -2 to 3 and -1 to 5 in one point join to -2 to
      // 5.
      item->Add(point, FloatAt(p));
      item->Add(point, FloatAt(p + 4));
      p += 8;
    }
    // The points before this one are final.
    Publish(u);
  }
  EndSpeedWait(u);
  Publish(complete ? points_ : u);
  file.Close();
}

// The lock covers only the read of progress_: the worker no longer writes below that count, so the
// copies need none. The whole finished part is copied each time. Once the worker has ended, the
// result is limited to what it really published.
int RecordPreview::TakeNewData() {
  std::int64_t progress = 0;
  {
    std::lock_guard<std::mutex> lock(lock_);
    progress = progress_;
  }
  const int p = static_cast<int>(std::min<std::int64_t>(progress, points_));
  if (p > 0) {
    std::copy(workMarks_.begin(), workMarks_.begin() + p, shownMarks_.begin());
    for (int i = 0; i < GetItemCount(); ++i) GetItem(i)->Publish(p);
    taken_ = std::max(taken_, p);
  }
  int result = std::min(taken_, points_);
  if (!running_) {
    result = std::min(result, p);
    taken_ = result;
  }
  return result;
}

// Takes a sample and gives the block that holds it, at most the last block: with 2048 samples per
// block, sample 5000 gives 2.
std::int64_t RecordPreview::BlockToPreviewPoint(std::int64_t sample) const {
  if (samplesPerBlock_ <= 0) return 0;
  return std::min(sample / samplesPerBlock_, blockCount_ - 1);
}

// Uses the formula of AddDataBlock, so a sample leads to the point it was counted in; samples
// outside the stretch go to the nearest end.
std::int64_t RecordPreview::PixelToPoint(std::int64_t sample) const {
  if (sampleCount_ <= 0 || points_ <= 0) return 0;
  return std::clamp<std::int64_t>((sample - firstSample_) * points_ / sampleCount_, 0, points_ - 1);
}

std::int64_t RecordPreview::ZoomPixelToPoint(std::int64_t block) const {
  if (rangeBlocks_ <= 0 || points_ <= 0) return 0;
  return std::clamp<std::int64_t>((block - firstBlock_) * points_ / rangeBlocks_, 0, points_ - 1);
}

// Truncates like its counterpart, so a round trip can land one point lower: with 2500 blocks from
// block 0, point 1 gives block 2, which ZoomPixelToPoint puts into point 0.
std::int64_t RecordPreview::ZoomPointToBlock(std::int64_t point) const {
  if (points_ <= 0 || blockCount_ <= 0) return 0;
  return std::clamp<std::int64_t>(point * rangeBlocks_ / points_ + firstBlock_, 0, blockCount_ - 1);
}

std::int64_t RecordPreview::BlockToSample(std::int64_t block) const {
  return std::min(block * samplesPerBlock_, totalSamples_ - 1);
}

// Whole blocks and the remainder are converted apart, which keeps the products small without
// changing the result. With 2048 samples and 1000000 units per block, sample 5120 is 2 blocks and
// 1024 samples: 2000000 + 500000.
std::int64_t RecordPreview::SampleTime(std::int64_t sample) const {
  if (samplesPerBlock_ <= 0) return 0;
  return (sample / samplesPerBlock_) * blockDuration_ + ((sample % samplesPerBlock_) * blockDuration_) / samplesPerBlock_;
}

// The difference is taken from the two truncated times, so it agrees with them exactly, and it is
// negative when b lies before a.
void RecordPreview::GetSampleRange(std::int64_t a, std::int64_t b, std::int64_t& timeA, std::int64_t& timeB,
                                   std::int64_t& difference) const {
  timeA = SampleTime(a);
  timeB = SampleTime(b);
  difference = timeB - timeA;
}
