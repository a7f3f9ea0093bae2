#pragma once
// What the record writer needs of the module of its board: the board's recording setup, the channel streams
// at the recording rate, the state of the current decoded block, the encoder of samples back into board
// codes, and the way to report that the recording could not be written.

#include <cstdint>

#include "datamodel/sensors/RecordingSetup.h"
#include "platform/base/WinTypes.h"

class FrameDecoder;

// The current block of the record stream: one entry per board channel, the tacho marks per sample at the
// recording rate, the head of the board's last frame and the two status bytes of the record stream.
struct RecordBlockState {
  BYTE acIcpError[kAcChannelSlots] = {};
  BYTE acOverload[kAcChannelSlots] = {};
  double dcValue[kDcChannelSlots] = {};
  BYTE dcOverload[kDcChannelSlots] = {};
  double speed = 0.0;
  const BYTE* tachoMarks = nullptr;
  BYTE lastHead[16] = {};
  BYTE streamStatus[2] = {};
};

class RecordBoardModule {
 public:
  virtual ~RecordBoardModule() = default;
  virtual const RecordingSetup& GetRecordingSetup() const = 0;
  // The groups per block of a recording at the rate, from the board's groups per block (the module
  // resamples its stream to the recording rate).
  virtual std::int32_t ConvertGroupsPerBlock(std::int32_t groups, std::int32_t rate) = 0;
  // Registers the channel's input at the rate; its samples of the current block (count samples), or null
  // when the channel cannot be given at that rate.
  virtual const double* RequestRecordInput(int channel, std::int32_t rate, std::int32_t& count) = 0;
  virtual const RecordBlockState& GetRecordBlockState() const = 0;
  // The decoder whose scale turns a processed sample back into its board code.
  virtual const FrameDecoder& GetDecoder() const = 0;
  // The recording failed to write: the board's write-error flag is raised and its measurement ends.
  virtual void RaiseWriteError() = 0;
};
