#pragma once
// Stands between a board module's blocks and its data processors: turns each processor's request into a
// stream pair (shared output stages of the channel's filter tree, a block counter, an aligned trigger
// connector), hands out octave banks, zoom streams and DC values, and drives all of them once per block.
// Equal requests share everything, so every filter runs once per block. The speed checks of the board are kept
// across measurements: a new set-up restarts them.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "analysis/filters/BoardBlockRecord.h"
#include "analysis/filters/FilterCache.h"
#include "analysis/filters/FilterRequest.h"
#include "analysis/filters/OctaveBank.h"
#include "analysis/filters/StreamPair.h"
#include "analysis/filters/TriggerConnectorSet.h"
#include "analysis/peaks/SpeedCheckSpectrum.h"
#include "analysis/pulses/BlockCycleCounter.h"
#include "platform/base/CString.h"

struct RecordingSetup;

// The per-block DC state a DC processor reads.
struct DcReader {
  std::uint8_t blockHasTrigger = 0;
  const double* dcValues = nullptr;
};

class ChannelStreamManager {
 public:
  ChannelStreamManager() = default;
  ~ChannelStreamManager();
  ChannelStreamManager(const ChannelStreamManager&) = delete;
  ChannelStreamManager& operator=(const ChannelStreamManager&) = delete;

  void Setup(BoardBlockRecord* block, std::int32_t blockContext, int mode, int pretriggerPercent);
  void Clear();
  // With a second request, both stages are brought to the same delay (AlignDelays). False (out untouched) for a
  // null request, a channel the board does not have, a request the filter tree
  // cannot satisfy, or a stream whose samples are not whole numbers of board samples (its marks could not
  // be aligned).
  bool RequestStream(const FilterRequest* request, const FilterRequest* secondRequest, StreamPair*& out);
  // Integrating requests: the high-pass raised to the lower limit of its integration, lowered to the common
  // upper limit (the measurement-definition limits).
  void ClampFilterFrequencies(FilterRequest& request) const;
  StreamPair* GetStreamPair(FilterStage* stage, FilterStage* secondStage,
                            const std::shared_ptr<TriggerConnector>& connector);
  bool RequestOctaveBank(const FilterRequest* request, const OctaveBandParams& params, StreamPair*& out,
                         OctaveBank*& bank);
  bool RequestZoomStream(const FilterRequest* request, StreamPair*& out);
  // False for a null channel or one at or above the DC channel count.
  bool GetDcInput(const std::uint8_t* channel, const double*& valueAddress, DcReader*& reader);
  // The speed check with these parameters and peak window width W (the "peak schema" of the spectrum
  // evaluation settings, which every caller passes), made on first request at the board rate on the channel of
  // the parameters' low two bits. A check of another width is another check: a changed setting takes effect.
  SpeedCheckSpectrum* GetSpeedCheckSpectrum(const McaParams& params, std::uint32_t peakSchema);
  bool GetConnectorForRate(int rate, std::shared_ptr<TriggerConnector>& out);
  // Samples at that rate that length board samples give; length unchanged for a rate the chain cannot reach.
  int ScaleLengthForRate(int rate, int length);
  int GetInputRate() const;
  int GetFirstInputLength() const;
  // The longest speed-check block, but at least 4 times the longest stage delay.
  int GetMaxBlockLength() const;
  float GetMaxStepFactor() const;
  void BeginCycle();
  // The blocks so far were not the steady input (they rose from silence): the octave banks' levels count only
  // once the banks have settled on the blocks from the next on.
  void RestartOctaveSettling();
  // Once per board sample: inline, for the per-sample loop of every block. False after the block's last
  // sample.
  bool AdvanceSample() {
    ++sampleIndex;
    for (const auto& counter : blockCounters) counter->Update();
    return block && sampleIndex < block->sampleCount;
  }
  // count calls of AdvanceSample in one step; the same result.
  bool AdvanceSamples(int count) {
    sampleIndex += count;
    for (const auto& counter : blockCounters) counter->Advance(static_cast<std::uint32_t>(count));
    return block && sampleIndex < block->sampleCount;
  }
  // The positions left in the block from the present one (included).
  int PositionsLeft() const { return block ? std::max(block->sampleCount - sampleIndex, 0) : 0; }
  CString DescribeStage(const FilterStage& stage) const;

  // Set by the module: a new trigger for every average of a triggered measurement, and the description of
  // the channels being measured or replayed (their sensors), which the processors copy into their buffers.
  bool rearmPerAverage = false;
  const RecordingSetup* channelDescription = nullptr;
  bool ignoresOverlap = false;
  bool freeRun = true;
  int mode = 0;
  int pretriggerPercent = 0;
  bool blockHasTrigger = false;
  double cycleValue = 0.0;
  // The lowest speed (Hz) of the board's tacho settings: bounds the longest revolution an order tracker waits for.
  double tachoLowestSpeed = 0.0;
  BoardBlockRecord* block = nullptr;
  std::int32_t blockContext = 0;
  std::vector<std::unique_ptr<BlockCycleCounter>> blockCounters;
  std::int32_t blockCounterCount = 0;
  std::vector<std::unique_ptr<StreamPair>> streamPairs;
  std::vector<std::unique_ptr<FilterCache>> channelInputs;
  std::vector<std::unique_ptr<OctaveBank>> octaveBanks;
  TriggerConnectorSet triggers;
  std::unique_ptr<DcReader> dcReader;
  std::vector<std::unique_ptr<SpeedCheckSpectrum>> speedCheckSpectra;
  int sampleIndex = 0;

 private:
  bool StageFor(const FilterRequest& request, FilterStage*& out);
  // Two streams read together whose filters delay them unequally (one integrated, the other not): the earlier
  // one is delayed to the later, so that their samples stay simultaneous. Streams of different rates stay.
  void AlignDelays(FilterStage*& first, FilterStage*& second);
  // The decimation chain's stage for rate below a default stage at the board rate; false when unreachable.
  template <class Use>
  bool WithRateStage(int rate, Use use);
};
