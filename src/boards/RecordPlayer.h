#pragma once
// An opened recording replayed as the signal of a board: the recording with a replay
// position, a replay copy of its setup whose channel descriptors may be changed without
// touching the recording's files, and whether its blocks carry the frame head first.
//
// The board's reading thread reads blocks, its measurement loop steps the position, the
// user-interface thread moves the position between replays; the position and the mark
// are read and written only under the position lock.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include "boards/RecordPreview.h"
#include "projects/ProjectRecorder.h"

class RecordPlayer : public m7100::ProjectRecorder {
 public:
  // Where StartReplay begins when the position was not moved from outside.
  enum ReplayMode : std::int32_t { kContinue = 0, kFromBeginning = 1, kFromMark = 2 };

  RecordPlayer() = default;

  // Opens the recording, takes the replay setup from its header and finds where its
  // blocks carry the head; with buildPreview the preview is built when it has no channels
  // yet. False when the recording cannot be opened.
  bool OpenRecord(const std::wstring& folder, const std::wstring& name, bool buildPreview = false);
  // Clears the preview (stopping its computation), then closes the recording.
  void Close() override;
  // Builds the preview when it has no channels yet and selects its first AC item (else
  // item 0).
  void BuildPreview();

  // Opens "data" and places it where the mode (or a move from outside) says, back by
  // the given number of blocks, not below 0. False, nothing changed, when "data" cannot
  // be opened.
  bool StartReplay(std::uint32_t blocksBack);
  void StopReplay();
  // The replay thread reads and rewinds while the device loop asks for the time of the
  // read position: the three take turns on the data file.
  bool ReadBlock(void* buffer, std::uint32_t bytes);
  bool Rewind();
  FILETIME ReplayTime();
  // One block handed on: the position steps, after the last block back to 0.
  void NextBlock();

  // The replay met a block that cannot be decoded: the block handed on last (the one
  // before the position) is marked. The mark stays until the next replay starts.
  void MarkDamaged();
  // The marked block; -1 when the replay met none.
  std::int64_t GetDamagedBlock() const { return damagedBlock_; }

  // Ignored while a replay runs; else clipped to 0 .. last block.
  void SetPosition(std::int64_t block);
  std::int64_t GetPosition() const;
  // The duration of the blocks before the position, 100-ns units.
  std::int64_t GetPositionTime() const;
  // The whole recording's duration, 100-ns units.
  std::int64_t GetBlockCount() const { return Duration(); }
  std::int64_t GetLastBlock() const { return lastBlock_; }
  bool IsAtStart() const;
  bool IsPositionMoved() const { return moved_; }
  bool IsReplaying() const { return !settable_; }
  void SetReplayMode(std::int32_t mode) { mode_ = mode; }
  std::int32_t GetReplayMode() const { return mode_; }

  // True when the blocks begin with the frame head (older recordings).
  bool IsHeadAtStart() const { return headAtStart_; }
  const RecordingSetup& GetReplaySetup() const { return replaySetup_; }
  // The entry of the board table that the recording was made on.
  int GetBoardIndex() const { return GetHeader().BoardIndex(); }
  const std::wstring& GetName() const { return name; }

  // The replay setup's channel descriptors: channel 0 for an index above 3 (tacho: only
  // index 0 exists); the setters ignore a null sensor or an index out of range.
  AcSensor* GetAcChannel(int i);
  void SetAcChannel(int i, const AcSensor* sensor);
  DcSensor* GetDcChannel(int i);
  void SetDcChannel(int i, const DcSensor* sensor);
  TachoSensor* GetTachoChannel(int i) { return i == 0 ? &replaySetup_.tachoSensor : nullptr; }
  void SetTachoChannel(int i, const TachoSensor* sensor);

  // The preview's items (tacho, DC, AC) and the current one, which the page moves and the
  // replay pacer reads from the measurement loop.
  RecordPreview& GetPreview() { return preview_; }
  const CString& GetPreviewError() const { return preview_.GetErrorText(); }
  void NextPreviewItem();
  void PrevPreviewItem();
  RecordPreviewItem* GetCurrentPreviewItem() const;
  std::uint32_t GetCurrentPreviewIndex() const;
  RecordPreviewItem* GetPreviewItem(int index) const { return preview_.GetItem(index); }
  // The shown tacho marks per point.
  const BYTE* GetPreviewInfo() const { return preview_.GetTachoMarks(); }
  // Factor, offset and unit text that turn the item's values into the axis's; false (1, 0,
  // empty) when there is no such item.
  bool GetPreviewScale(int index, double& factor, double& offset, CString& unit) const;
  bool GetCurrentPreviewScale(double& factor, double& offset, CString& unit) const;

 private:
  void SelectFirstAcItem();

  RecordingSetup replaySetup_;
  bool headAtStart_ = false;
  std::mutex fileLock_;
  mutable std::mutex positionLock_;
  std::int64_t position_ = 0;
  std::int64_t mark_ = 0;
  std::int64_t lastBlock_ = 0;
  std::atomic<std::int64_t> damagedBlock_{-1};
  std::atomic<bool> moved_{true};
  std::atomic<bool> settable_{true};
  std::atomic<std::int32_t> mode_{kContinue};
  RecordPreview preview_;
  mutable std::mutex itemLock_;
  std::uint32_t currentItem_ = 0;
};
