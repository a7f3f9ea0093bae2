// Board frames of a replayed record: a recording header (as "header" stores it, after the
// version word) says how the frames are laid out; when the replay would take it, the frame
// decoder is set up from it and decodes every whole frame that follows: head check, samples,
// DC values, tacho delay line and pulse speeds. The first byte picks the tacho and triple
// block options.

#include <cstdint>
#include <string>
#include <vector>

#include "boards/FrameDecoder.h"
#include "boards/SignalSourceRec.h"
#include "core/io/StreamMem.h"
#include "fuzz/FuzzSupport.h"
#include "projects/RecorderHeader.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::Quiet();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::uint8_t options = data[0];
  const std::string_view rest = fuzz::AsText(data + 1, size - 1);
  const std::size_t split = rest.find(fuzz::kFileSeparator);
  std::string head(rest.substr(0, split));
  const std::string_view frames =
      split == std::string_view::npos ? std::string_view() : rest.substr(split + fuzz::kFileSeparator.size());

  RecorderHeader header;
  m7100::StreamMem stream;
  if (head.empty() || !stream.Attach(head.data(), static_cast<std::uint32_t>(head.size())) || !header.Read(stream))
    return 0;
  const wchar_t* reason = nullptr;
  if (!IsReplayableSetup(header.recordingSetup, reason)) return 0;
  FrameDecoder decoder;
  if (!decoder.Setup(header.recordingSetup, true, (options & 1) != 0, (options & 2) != 0)) return 0;
  decoder.SetHoldCounts(options >> 4);
  decoder.Reset();
  const std::int64_t frameBytes = decoder.GetFrameBytes();
  if (frameBytes <= 0) return 0;
  std::vector<BYTE> frame(static_cast<std::size_t>(frameBytes));
  for (std::size_t at = 0; at + frame.size() <= frames.size(); at += frame.size()) {
    std::copy(frames.begin() + static_cast<std::ptrdiff_t>(at),
              frames.begin() + static_cast<std::ptrdiff_t>(at + frame.size()), frame.begin());
    (void)decoder.CheckHead(frame.data());
    decoder.Decode(frame.data());
    if (decoder.IsBlockComplete())
      for (int channel = 0; channel < FrameDecoder::kChannels; ++channel) (void)decoder.GetSamples(channel);
  }
  return 0;
}
