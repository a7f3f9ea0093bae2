/*
 * Hands out filtered streams of the board's channels and drives their processing block by block.
 * Setup binds the manager to a board record and makes one filter cache per AC channel; the request
 * methods then find or add filter stages and wrap them in stream pairs, which equal requests
 * share. Octave banks and speed check spectra are shared in the same way. Once the record holds a
 * new block, BeginCycle runs the filter trees and then everything that depends on their outputs.
 * Setup discards the pairs and banks handed out before, so users must request them again.
 */
#include "analysis/filters/ChannelStreamManager.h"

#include <algorithm>
#include <cstdlib>

#include "analysis/filters/DecimatorChain.h"
#include "analysis/filters/FilterTrees.h"
#include "analysis/filters/MarkScan.h"
#include "datamodel/measdef/MeasDefLimits.h"
#include "datamodel/measdef/SampleRates.h"

ChannelStreamManager::~ChannelStreamManager() { Clear(); }

void ChannelStreamManager::Setup(BoardBlockRecord* record, std::int32_t context, int acquisitionMode,
                                 int percent) {
  Clear();
  block = record;
  blockContext = context;
  freeRun = acquisitionMode == 0;
  mode = acquisitionMode;
  pretriggerPercent = acquisitionMode == 0 ? 0 : percent;
  ignoresOverlap = m7100::IgnoresOverlap(acquisitionMode);
  // Without a record there are no channel inputs, so stream requests fail until the next Setup
  // with one.
  if (!record) return;
  for (int channel = 0; channel < kBoardAcChannels; ++channel) {
    channelInputs.push_back(std::make_unique<FilterCache>());
    channelInputs.back()->Init(record, record->sampleRate, static_cast<std::uint8_t>(channel),
                               record->channels[channel], record->sampleCount);
  }
  triggers.Init(record->triggerMarks, record->secondMarks, record->sampleCount);
  for (const auto& check : speedCheckSpectra) {
    // One made before the board's rate was known, or at another rate, starts again at this one.
    if (check->GetSampleRate() != GetInputRate())
      check->Init(check->GetParams(), GetInputRate(), check->GetCheckedChannel(), check->GetPeakSchema());
    else
      check->Restart();
  }
}

// The pairs go before the filter caches and block counters they point into. The speed check
// spectra are not dropped here: pointers to them stay valid across Setup, which restarts them or
// sets them up at the new rate.
void ChannelStreamManager::Clear() {
  block = nullptr;
  streamPairs.clear();
  octaveBanks.clear();
  channelInputs.clear();
  blockCounters.clear();
  blockCounterCount = 0;
  dcReader.reset();
}

void ChannelStreamManager::ClampFilterFrequencies(FilterRequest& request) const {
  const MeasDefLimits& limits = g_MeasDefLimits;
  auto clamp = [&limits](float& highPass, int integration) {
    if (integration != 1 && integration != 2) return;
    const float lower = integration == 1 ? limits.lowFrequencyOneIntegration : limits.lowFrequencyTwoIntegrations;
    // Written as a negated comparison so that a NaN frequency also ends up at the lower limit.
    if (!(highPass >= lower))
      highPass = lower;
    else if (highPass > limits.maxIntegratedLowFrequency)
      highPass = limits.maxIntegratedLowFrequency;
  };
  clamp(request.highPass, request.integration);
  clamp(request.envelopeHighPass, request.envelopeIntegration);
}

bool ChannelStreamManager::StageFor(const FilterRequest& request, FilterStage*& out) {
  // The limits are applied to a copy, so the caller's request keeps its own frequencies and the
  // cache is searched with the clamped ones.
  FilterRequest clamped = request;
  ClampFilterFrequencies(clamped);
  if (clamped.channel >= channelInputs.size()) return false;
  FilterStage* stage = nullptr;
  if (!channelInputs[clamped.channel]->GetStage(clamped, stage)) return false;
  // Marks follow a stream only when each of its samples spans a whole number of board samples.
  if (stage->ratioDen != 1) return false;
  out = stage;
  return true;
}

bool ChannelStreamManager::RequestStream(const FilterRequest* request, const FilterRequest* secondRequest,
                                         StreamPair*& out) {
  if (!request) return false;
  FilterStage* first = nullptr;
  FilterStage* second = nullptr;
  if (!StageFor(*request, first)) return false;
  if (secondRequest && !StageFor(*secondRequest, second)) return false;
  // Aligning may replace either stage, so it has to come before the pair and the trigger connector
  // are looked up from the first stage.
  if (second) AlignDelays(first, second);
  out = GetStreamPair(first, second, triggers.GetConnector(*first));
  return true;
}

// Delays the earlier of two streams of equal ratio so that both lag the board input equally.
// Streams that cannot be aligned are left as they are, and the request still succeeds.
void ChannelStreamManager::AlignDelays(FilterStage*& first, FilterStage*& second) {
  if (first->delay == second->delay || first->ratioNum != second->ratioNum || first->ratioDen != 1 ||
      second->ratioDen != 1)
    return;
  // A reference to the caller's pointer, so the assignment below swaps the delayed stage into the
  // right one of the two arguments.
  FilterStage*& earlier = first->delay < second->delay ? first : second;
  const int gap = std::abs(first->delay - second->delay);
  // Delays count board samples, while the added stage counts samples of its own stream. With
  // ratioNum 4, a gap of 64 becomes 16 stream samples; a gap of 66 is not a whole number of them
  // and stays uncorrected.
  if (gap % earlier->ratioNum != 0 || earlier->spec.channel >= channelInputs.size()) return;
  earlier = channelInputs[earlier->spec.channel]->FindOrAddDelay(earlier, gap / earlier->ratioNum);
}

// Needs a non-null first stage and connector; the second stage may be null for a single stream.
StreamPair* ChannelStreamManager::GetStreamPair(FilterStage* stage, FilterStage* secondStage,
                                                const std::shared_ptr<TriggerConnector>& connector) {
  for (const auto& pair : streamPairs)
    if (pair->Matches(stage, secondStage, *connector)) return pair.get();
  // Streams with the same ratio to the board rate share one cycle counter, found through the pairs
  // that already use it; a new one is made only for a new ratio.
  BlockCycleCounter* counter = nullptr;
  for (const auto& pair : streamPairs) {
    const FilterStage* s = pair->firstStage;
    if (s && s->ratioNum == stage->ratioNum && s->ratioDen == stage->ratioDen) {
      counter = pair->blockCounter;
      break;
    }
  }
  if (!counter) {
    blockCounters.push_back(std::make_unique<BlockCycleCounter>());
    counter = blockCounters.back().get();
    counter->Setup(static_cast<std::uint32_t>(stage->ratioNum), static_cast<std::uint32_t>(stage->ratioDen));
    blockCounterCount = static_cast<std::int32_t>(blockCounters.size());
  }
  streamPairs.push_back(std::make_unique<StreamPair>());
  streamPairs.back()->Set(counter, stage, secondStage, connector);
  return streamPairs.back().get();
}

bool ChannelStreamManager::RequestOctaveBank(const FilterRequest* request, const OctaveBandParams& params,
                                             StreamPair*& out, OctaveBank*& bank) {
  StreamPair* pair = nullptr;
  if (!RequestStream(request, nullptr, pair)) {
    bank = nullptr;
    return false;
  }
  // Set before the bank is found or made, so when the bank's Init fails the caller gets false and
  // a null bank but still a valid pair.
  out = pair;
  for (const auto& existing : octaveBanks)
    if (existing->IsSameSetup(pair->firstOutput, pair->length, params)) {
      bank = existing.get();
      return true;
    }
  auto made = std::make_unique<OctaveBank>();
  if (!made->Init(pair->firstOutput, pair->length, params)) {
    bank = nullptr;
    return false;
  }
  octaveBanks.push_back(std::move(made));
  bank = octaveBanks.back().get();
  return true;
}

// The real and imaginary parts become the two streams of one pair, with the trigger connector
// taken from the real part. The request goes to the cache as it is, without the clamping of
// StageFor.
bool ChannelStreamManager::RequestZoomStream(const FilterRequest* request, StreamPair*& out) {
  if (!request || request->channel >= channelInputs.size()) return false;
  FilterStage* re = nullptr;
  FilterStage* im = nullptr;
  if (!channelInputs[request->channel]->GetZoomStage(*request, re, im)) return false;
  if (re->ratioDen != 1) return false;
  out = GetStreamPair(re, im, triggers.GetConnector(*re));
  return true;
}

bool ChannelStreamManager::GetDcInput(const std::uint8_t* channel, const double*& valueAddress,
                                      DcReader*& reader) {
  if (!channel || *channel >= kBoardDcChannels || !block) return false;
  if (!dcReader) dcReader = std::make_unique<DcReader>();
  // One reader serves every DC channel, and its value pointer is refreshed on each call. A record
  // without DC values still succeeds, with a null value address.
  dcReader->dcValues = block->dcValues;
  valueAddress = block->dcValues ? block->dcValues + *channel : nullptr;
  reader = dcReader.get();
  return true;
}

SpeedCheckSpectrum* ChannelStreamManager::GetSpeedCheckSpectrum(const McaParams& params, std::uint32_t peakSchema) {
  for (const auto& check : speedCheckSpectra)
    if (check->GetParams() == params && check->GetPeakSchema() == peakSchema) return check.get();
  auto made = std::make_unique<SpeedCheckSpectrum>();
  // The mask keeps the channel within the four AC inputs, so 5 becomes 1. Before Setup the input
  // rate is 0; Setup then initialises the spectrum again at the real rate.
  made->Init(params, GetInputRate(), params.channel & 3, peakSchema);
  speedCheckSpectra.push_back(std::move(made));
  return speedCheckSpectra.back().get();
}

// Works out how a stream of the given rate relates to the board input by building a temporary
// decimator chain on a stand-alone head. The stage passed to use lives only during this call, so
// use must not keep its address. False, with use not called, without a block or when the chain
// cannot reach the rate.
template <class Use>
bool ChannelStreamManager::WithRateStage(int rate, Use use) {
  if (!block) return false;
  FilterStage head;
  head.spec.rate = block->sampleRate;
  head.spec.lowPass = static_cast<float>(block->sampleRate);
  head.length = block->sampleCount;
  DecimatorChain chain;
  chain.SetHead(&head);
  FilterSpec wanted;
  wanted.rate = rate;
  wanted.lowPass = static_cast<float>(rate);
  FilterStage* stage = &head;
  if (rate != head.spec.rate && !chain.Build(wanted, stage)) return false;
  use(*stage);
  return true;
}

bool ChannelStreamManager::GetConnectorForRate(int rate, std::shared_ptr<TriggerConnector>& out) {
  return WithRateStage(rate, [&](const FilterStage& stage) { out = triggers.GetConnector(stage); });
}

int ChannelStreamManager::ScaleLengthForRate(int rate, int length) {
  int scaled = length;
  WithRateStage(rate, [&](const FilterStage& stage) {
    // Multiplied in 64 bits and rounded down: 4096 samples at a ratio of 4 to 1 give 1024. If the
    // rate cannot be reached, the length comes back unchanged.
    scaled = static_cast<int>(static_cast<long long>(length) * stage.ratioDen / stage.ratioNum);
  });
  return scaled;
}

int ChannelStreamManager::GetInputRate() const {
  return channelInputs.empty() ? 0 : channelInputs[0]->root.spec.rate;
}

int ChannelStreamManager::GetFirstInputLength() const {
  return channelInputs.empty() ? 0 : channelInputs[0]->root.length;
}

int ChannelStreamManager::GetMaxBlockLength() const {
  // Starts from four times the longest trigger delay, so the result can be above every speed check
  // block length.
  int longest = 4 * triggers.maxDelay;
  for (const auto& check : speedCheckSpectra) longest = std::max(longest, static_cast<int>(check->GetBlockLength()));
  return longest;
}

float ChannelStreamManager::GetMaxStepFactor() const {
  float factor = 1.0f;
  for (const auto& cache : channelInputs) factor = std::max(factor, cache->GetSettleTime());
  for (const auto& bank : octaveBanks) factor = std::max(factor, bank->GetRateFactor());
  return factor;
}

// To be called once per board block, after the record is refilled; a second call on the same block
// would add its samples to the speed checks twice.
void ChannelStreamManager::BeginCycle() {
  sampleIndex = 0;
  // The channels' trees together, so that their equal biquad stages run side by side.
  FilterCache* caches[kBoardAcChannels];
  int cacheCount = 0;
  for (const auto& cache : channelInputs) {
    caches[cacheCount++] = cache.get();
    if (cacheCount == kBoardAcChannels) {
      ProcessFilterTrees(caches, cacheCount);
      cacheCount = 0;
    }
  }
  if (cacheCount > 0) ProcessFilterTrees(caches, cacheCount);
  triggers.Update();
  const int count = block ? block->sampleCount : 0;
  // In free run every block counts as triggered; otherwise it needs a mark of exactly 1, and
  // without a block or marks there is no trigger.
  blockHasTrigger = freeRun;
  if (!freeRun && block && block->triggerMarks)
    blockHasTrigger = std::find(block->triggerMarks, block->triggerMarks + count, 1) != block->triggerMarks + count;
  if (dcReader) dcReader->blockHasTrigger = blockHasTrigger ? 1 : 0;
  for (const auto& counter : blockCounters) counter->Init();
  // The banks read the outputs of filter stages, so they run only after the trees above have
  // processed this block.
  for (const auto& bank : octaveBanks) bank->Process();
  cycleValue = 0.0;
  if (block && block->values && count > 0) {
    // Takes the value at the first second mark, so a mark at 300 gives values[300]; with no mark
    // inside the block, the value of sample 0 stands in.
    const int at = FirstMark(block->secondMarks, count);
    cycleValue = block->values[at < count ? at : 0];
  }
  if (block && count > 0)
    for (const auto& check : speedCheckSpectra) {
      const double* samples = block->channels[check->GetCheckedChannel()];
      if (samples) check->AddSamples(samples, count);
    }
}

void ChannelStreamManager::RestartOctaveSettling() {
  for (const auto& bank : octaveBanks) bank->RestartSettling();
}

CString ChannelStreamManager::DescribeStage(const FilterStage& stage) const {
  CString text;
  // Zoom stages are described by their centre frequency, other stages by rate, band limits and
  // integration; the length is appended to both.
  if (stage.spec.zoom)
    text.Format(L"ch: %2d, fcentral: %5gHz", stage.spec.channel, stage.spec.zoomCentre);
  else
    text.Format(L"ch: %2d, fsc: %5dHz, f1: %4gHz, f2: %5gHz, I: %2d", stage.spec.channel, stage.spec.rate,
                stage.spec.highPass, stage.spec.lowPass, stage.spec.integration);
  CString result;
  result.Format(L"%s, len: %5d", text, stage.length);
  return result;
}
