#pragma once
// What the frame decoder hands its consumers: a DC value per frame, a block of one AC
// channel's samples per completed output block, and to the one main consumer the tacho
// and pulse-speed arrays of the block. The speed sources of a measurement are attached
// through adapters of this interface, which the layer that owns them installs.

#include <cstdint>

#include "platform/base/WinTypes.h"

struct RecordingSetup;

class FrameSink {
 public:
  virtual ~FrameSink() = default;

  // The channel (0 to 3) whose DC value or AC block the sink takes.
  virtual int GetChannel() const { return 0; }
  // At the decoder's set-up, from the stream's header.
  virtual void Setup(const RecordingSetup& /*stream*/) {}
  // A DC sink: the channel's value of each frame.
  virtual void SetDcValue(double /*value*/) {}
  // A block sink: the channel's samples of each completed output block.
  virtual void Block(const double* /*samples*/, std::int32_t /*count*/) {}
  // The main sink, once per completed output block after the block sinks: whether it is
  // one of them, the pulse speed and consumer tacho flag per sample; writes the block's
  // out-flag.
  virtual void FillBlock(bool /*isBlockSink*/, const double* /*pulseSpeeds*/, const BYTE* /*tachoFlags*/,
                         std::int32_t /*count*/, bool& /*outFlag*/) {}
};
