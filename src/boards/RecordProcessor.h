#pragma once
// The writer of a raw recording. Per board block it waits for the trigger (keeping a pre-trigger history of
// whole frames and preview frames meanwhile), then writes the block to the record's "data" file as a board
// frame re-encoded from the processed samples, with the board's last frame head at its end, and one preview
// frame to "preview". It keeps the record buffer current for the recorder page through one copier per
// recorded channel. Everything a block needs is sized at Start; a block allocates nothing.

#include <cstdint>
#include <memory>
#include <vector>

#include "analysis/pulses/ThresholdCrossing.h"
#include "buffers/values/DataBufferRecord.h"
#include "datamodel/sensors/RecordingSetup.h"
#include "platform/base/WinTime.h"
#include "platform/base/WinTypes.h"

namespace m7100 {
class ProjectRecorder;
}
class RecordBoardModule;
struct RecordBlockState;

class RecordProcessor {
 public:
  // Both pre-trigger rings together may take no more than this.
  static constexpr std::int64_t kMaxRingBytes = std::int64_t{1} << 30;

  // Copies one channel's state of the current block into the record buffer (under the buffer's lock).
  class Copier {
   public:
    virtual ~Copier() = default;
    virtual void Copy() = 0;
  };
  class CopierAc;
  class CopierDc;
  class CopierTacho;

  RecordProcessor();
  ~RecordProcessor();
  RecordProcessor(const RecordProcessor&) = delete;
  RecordProcessor& operator=(const RecordProcessor&) = delete;

  void SetRecorder(m7100::ProjectRecorder* recorder) { recorder_ = recorder; }
  // Takes the board's setup limited to the channels and rate of the settings, prepares the record buffer's
  // entries and copiers and sizes the frame, the preview frame and the pre-trigger rings. False when the
  // rings cannot be had (allocation, or more than kMaxRingBytes).
  bool Start(m7100::DataBufferRecord* buffer, RecordBoardModule* board, const AcqExtraParams& params,
             const ChannelSetup& channels);
  // Once per board block, with the block's time.
  void ProcessBlock(const FILETIME& blockTime);
  // Finishes the record with the latched channel states.
  void WriteStatus();
  // The rings freed, the record and the buffer forgotten.
  void FreeBuffers();

  // Prepare the buffer's entry of the channel and append its copier (called by Start under the buffer's
  // lock). AC: false when the board cannot give the channel at the recording rate.
  bool AddAcCopier(int channel);
  void AddDcCopier(int channel);
  void AddTachoCopier();

  bool IsFinished() const { return finished_ != 0; }
  bool IsTriggered() const { return triggered_ != 0; }
  bool IsWriteFailed() const { return writeFailed_ != 0; }
  const RecordingSetup& GetSetup() const { return setup_; }
  std::int64_t GetBlockDuration() const { return blockDuration_; }
  std::int64_t GetRecorded() const { return recorded_; }
  std::int64_t GetPretriggerDuration() const { return pretrigger_; }
  std::int64_t GetLengthLimit() const { return lengthLimit_; }
  std::size_t GetFrameBytes() const { return frame_.size(); }

 private:
  // A ring of whole frames: written oldest first once the trigger comes.
  struct Ring {
    std::vector<BYTE> data;
    std::size_t position = 0;
    bool wrapped = true;

    bool InUse() const { return !data.empty(); }
    void Reset(std::size_t bytes);
    void Put(const BYTE* bytes, std::size_t count);
  };

  bool Triggers();
  bool WriteRing(const Ring& ring, bool data);
  bool Write(const void* bytes, std::size_t count, bool data);
  void UpdateBuffer();
  void BuildFrame();
  void BuildPreview();
  void Fail();

  BYTE finished_ = 0;
  BYTE triggered_ = 0;
  BYTE writeFailed_ = 0;
  BYTE started_ = 0;
  BYTE restart_ = 0;

  m7100::ProjectRecorder* recorder_ = nullptr;
  m7100::DataBufferRecord* buffer_ = nullptr;
  RecordBoardModule* board_ = nullptr;
  const RecordBlockState* block_ = nullptr;
  RecordingSetup setup_;
  AcqExtraParams params_;
  ChannelSetup channels_;

  std::int32_t groupsPerBlock_ = 0;
  std::int32_t samplesPerBlock_ = 0;
  std::vector<BYTE> frame_;
  std::size_t headBytes_ = 16;
  BYTE frameCounter_ = 0;
  // The recorded AC channels in slot order, and room for the samples of a channel whose stream is shorter
  // than the block.
  std::vector<int> frameChannels_;
  std::vector<std::vector<double>> padded_;

  std::int64_t blockDuration_ = 0;
  std::int64_t recorded_ = 0;
  std::int64_t pretrigger_ = 0;
  std::int64_t lengthLimit_ = 0;

  ThresholdCrossing trigger_;
  const double* triggerSamples_ = nullptr;
  std::int32_t triggerCount_ = 0;
  Ring frameRing_;
  Ring previewRing_;

  std::vector<const double*> previewValues_;
  std::vector<float> preview_;

  std::vector<std::unique_ptr<Copier>> copiers_;
};
