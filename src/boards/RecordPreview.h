#pragma once
// The overview strips of a record: per previewed channel at most 1000 points, each the
// minimum and maximum of the channel over the samples (or blocks) that fall into it. A
// worker computes the points of a chosen stretch, from the "data" file (decoding every
// frame) or, for stretches of more than 1000 blocks, from the "preview" file when it holds
// one frame per block. The page takes the finished points while the worker runs.
//
// Threads: the user-interface thread builds, starts, stops and takes; the worker writes
// the working arrays and publishes its progress under the lock only after the points
// below it are final, so taken points never change afterwards.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "boards/FrameDecoder.h"
#include "boards/RecordPreviewItem.h"
#include "platform/base/CString.h"
#include "platform/base/WinTypes.h"

class RecordPlayer;

class RecordPreview {
 public:
  static constexpr int kMaxPoints = RecordPreviewItem::kPoints;

  RecordPreview();
  ~RecordPreview();
  RecordPreview(const RecordPreview&) = delete;
  RecordPreview& operator=(const RecordPreview&) = delete;

  // Items for the record's channels and the whole record computing; false with the error
  // text and an empty preview.
  bool Build(RecordPlayer* player, bool headAtStart);
  // Starts computing the stretch; both ends are corrected in place (first >= last: the
  // whole record).
  void ComputeRange(std::int64_t& first, std::int64_t& last);
  void ComputeAll();
  // Publishes the newly finished points; how many may be drawn.
  int TakeNewData();
  // Stops the worker and empties the preview.
  void Clear();
  bool IsComputing() const { return running_; }

  // Items: tacho first, then DC, then AC.
  int GetItemCount() const;
  RecordPreviewItem* GetItem(int index) const;
  bool HasChannels() const { return GetItemCount() > 0; }
  // The shown tacho marks: non-zero where a pulse fell into the point.
  const BYTE* GetTachoMarks() const { return shownMarks_.data(); }
  const CString& GetErrorText() const { return error_; }

  int GetPoints() const { return points_; }
  std::int64_t GetFirstSample() const { return firstSample_; }
  std::int64_t GetLastSample() const { return lastSample_; }
  std::int64_t GetTotalSamples() const { return totalSamples_; }
  std::int64_t GetBlockCount() const { return blockCount_; }
  std::int64_t GetSamplesPerBlock() const { return samplesPerBlock_; }

  // Conversions (64-bit integers, truncating).
  std::int64_t BlockToPreviewPoint(std::int64_t sample) const;
  std::int64_t PixelToPoint(std::int64_t sample) const;
  std::int64_t ZoomPixelToPoint(std::int64_t block) const;
  std::int64_t ZoomPointToBlock(std::int64_t point) const;
  std::int64_t BlockToSample(std::int64_t block) const;
  // Times of both samples and their difference, 100-ns units.
  void GetSampleRange(std::int64_t a, std::int64_t b, std::int64_t& timeA, std::int64_t& timeB,
                      std::int64_t& difference) const;

 private:
  std::vector<std::unique_ptr<RecordPreviewItem>>& ListOf(std::int32_t kind);
  bool Fail(const wchar_t* text);
  void Stop();
  void StartWorker(bool fromPreviewFile);
  void DataWorker();
  void PreviewWorker();
  void Publish(std::int64_t progress);
  void AddDataBlock(std::int64_t& k, std::int64_t& lastPoint, bool& full);
  void AddSpeed(int point, double speed);
  void EndSpeedWait(std::int64_t lastPoint);
  std::int64_t SampleTime(std::int64_t sample) const;

  std::atomic<bool> run_{false};
  std::atomic<bool> running_{false};
  std::thread worker_;
  mutable std::mutex lock_;
  FrameDecoder decoder_;

  std::vector<BYTE> workMarks_;
  std::vector<BYTE> shownMarks_;
  std::vector<std::unique_ptr<RecordPreviewItem>> acItems_;
  std::vector<std::unique_ptr<RecordPreviewItem>> dcItems_;
  std::vector<std::unique_ptr<RecordPreviewItem>> tachoItems_;
  std::wstring dataPath_;
  std::wstring previewPath_;

  std::int64_t blockCount_ = 0;
  std::int64_t previewFrames_ = 0;
  std::int64_t samplesPerBlock_ = 0;
  std::int64_t totalSamples_ = 0;
  std::int32_t blockBytes_ = 0;
  std::int32_t previewFrameBytes_ = 0;
  std::int64_t blockDuration_ = 0;

  std::int64_t firstSample_ = 0;
  std::int64_t lastSample_ = 0;
  std::int64_t sampleCount_ = 0;
  std::int64_t firstBlock_ = 0;
  std::int64_t lastBlock_ = 0;
  std::int64_t rangeBlocks_ = 0;
  int points_ = 0;

  // The worker's walk: whether a speed was measured yet, and the first point still waiting
  // for one (-1: none). Points from there on are not final until the speed is known.
  bool speedKnown_ = false;
  std::int64_t speedWait_ = -1;

  std::int64_t progress_ = 0;  // under lock_
  int taken_ = 0;
  CString error_;
};
