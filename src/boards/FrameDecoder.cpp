#include "boards/FrameDecoder.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "platform/dsp/VectorLoops.h"
#include "boards/FrameHeads.h"
#include "boards/FrameSink.h"
#include "core/log/Logger.h"

namespace {

constexpr std::int32_t kMaxCode = 0x7FFFFF;
constexpr std::int32_t kTripleRate = 196608;

std::int32_t Sample24(const BYTE* p) {
  const std::uint32_t u = static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
                          (static_cast<std::uint32_t>(p[2]) << 16);
  return static_cast<std::int32_t>(u << 8) >> 8;
}

// The top byte of a sample near either end of the range: 0x7E and 0x7F above, 0x80 to
// 0x82 below (the board's converter saturates unevenly): one range of unsigned bytes, tested without a branch.
bool IsClippingByte(BYTE top) { return static_cast<BYTE>(top - 0x7E) < 5; }

}  // namespace

#pragma GCC push_options
#pragma GCC optimize("no-trapping-math", "tree-vectorize")

namespace {

// The samples of every group of a frame, channel by channel (Slots places per sample): code x scale, and
// whether any top byte is a clipping one. No branch in the loop, so that the unpacking runs in vector lanes.
template <int Slots>
PM_TEMPLATE_VECTOR_CLONES void UnpackSlot(const BYTE* data, int groupBytes, double* out, double scale, bool& clipping) {
  constexpr int kStep = 3 * Slots;
  unsigned clip = 0;
  for (std::int32_t g = 0; g < FrameDecoder::kGroups; ++g) {
    const BYTE* q = data + static_cast<std::ptrdiff_t>(g) * groupBytes;
    double* o = out + g * 8;
    for (int s = 0; s < 8; ++s) {
      const BYTE* p = q + s * kStep;
      o[s] = Sample24(p) * scale;
      clip |= IsClippingByte(p[2]) ? 1u : 0u;
    }
  }
  clipping = clipping || clip != 0;
}

#if defined(__x86_64__)
// Four slots side by side, one sample place at a time: the place's 12 bytes become four 32-bit lanes, a code's
// three bytes in the top three of its lane (an arithmetic shift then extends the sign), four lanes of doubles
// x their slots' scales, and four places turned into four slots' runs of samples. The same products as
// UnpackSlot, four at a time; the last place of a group is read from 4 bytes earlier, so that no load passes
// the group's samples.
__attribute__((target("avx2"))) void UnpackFourSlots(const BYTE* data, int groupBytes, double* const* out,
                                                     const double* scales, bool* clipping) {
  const __m128i spread = _mm_setr_epi8(-1, 0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11);
  const __m128i spreadLast = _mm_setr_epi8(-1, 4, 5, 6, -1, 7, 8, 9, -1, 10, 11, 12, -1, 13, 14, 15);
  const __m128i clipLow = _mm_set1_epi32(0x7E);
  const __m128i byteMask = _mm_set1_epi32(0xFF);
  const __m128i clipCount = _mm_set1_epi32(5);
  const __m256d scale = _mm256_loadu_pd(scales);
  __m128i clip = _mm_setzero_si128();
  for (std::int32_t g = 0; g < FrameDecoder::kGroups; ++g) {
    const BYTE* q = data + static_cast<std::ptrdiff_t>(g) * groupBytes;
    for (int s = 0; s < 8; s += 4) {
      __m256d rows[4];
      for (int i = 0; i < 4; ++i) {
        const int place = s + i;
        const __m128i bytes =
            place < 7 ? _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(q + 12 * place)), spread)
                      : _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(q + 12 * place - 4)),
                                         spreadLast);
        // IsClippingByte on the top bytes, lane by lane.
        const __m128i top = _mm_and_si128(_mm_sub_epi32(_mm_srli_epi32(bytes, 24), clipLow), byteMask);
        clip = _mm_or_si128(clip, _mm_cmpgt_epi32(clipCount, top));
        rows[i] = _mm256_mul_pd(_mm256_cvtepi32_pd(_mm_srai_epi32(bytes, 8)), scale);
      }
      const __m256d t0 = _mm256_unpacklo_pd(rows[0], rows[1]);
      const __m256d t1 = _mm256_unpackhi_pd(rows[0], rows[1]);
      const __m256d t2 = _mm256_unpacklo_pd(rows[2], rows[3]);
      const __m256d t3 = _mm256_unpackhi_pd(rows[2], rows[3]);
      const std::ptrdiff_t at = g * 8 + s;
      _mm256_storeu_pd(out[0] + at, _mm256_permute2f128_pd(t0, t2, 0x20));
      _mm256_storeu_pd(out[1] + at, _mm256_permute2f128_pd(t1, t3, 0x20));
      _mm256_storeu_pd(out[2] + at, _mm256_permute2f128_pd(t0, t2, 0x31));
      _mm256_storeu_pd(out[3] + at, _mm256_permute2f128_pd(t1, t3, 0x31));
    }
  }
  alignas(16) std::int32_t clipped[4];
  _mm_store_si128(reinterpret_cast<__m128i*>(clipped), clip);
  for (int n = 0; n < 4; ++n) clipping[n] = clipping[n] || clipped[n] != 0;
}

bool HasAvx2() {
  static const bool has = __builtin_cpu_supports("avx2") != 0;
  return has;
}
#endif

template <int Slots>
void UnpackGroups(const BYTE* data, int groupBytes, double* const* out, const double* scales, bool* clipping) {
#if defined(__x86_64__)
  if constexpr (Slots == 4) {
    if (HasAvx2()) {
      UnpackFourSlots(data, groupBytes, out, scales, clipping);
      return;
    }
  }
#endif
  for (int n = 0; n < Slots; ++n) UnpackSlot<Slots>(data + 3 * n, groupBytes, out[n], scales[n], clipping[n]);
}

}  // namespace

#pragma GCC pop_options

namespace {

}  // namespace

FrameDecoder::FrameDecoder() = default;
FrameDecoder::~FrameDecoder() = default;

void FrameDecoder::HeldFlag::Publish(bool value, std::int32_t holdCount) {
  if (value) {
    flag = true;
    hold = holdCount;
  } else if (hold > 0) {
    --hold;
  } else {
    flag = false;
  }
}

void FrameDecoder::Clear() {
  for (auto& s : samples_) std::vector<double>().swap(s);
  scale_.fill(0.0);
  slotCount_ = 0;
  blockLength_ = 0;
  dataBytes_ = 0;
  counter_ = 0;
  arraysQuiet_ = false;
  blockQuiet_ = false;
  collectedOverload_.fill(false);
  collectedClipping_.fill(false);
  acOverload_.fill(HeldFlag{});
  clipped_.fill(HeldFlag{});
  dcOverload_.fill(HeldFlag{});
  dcValue_.fill(0.0);
  dcNoValue_.fill(false);
}

bool FrameDecoder::Setup(const RecordingSetup& stream, bool headFirst, bool tachoWanted, bool tripleWanted) {
  Clear();
  stream_ = stream;
  setupError_.Empty();
  if (stream.groupsPerBlock != kGroups || stream.headBytes != 16) {
    setupError_.Format(L"FrameDecoder: setup error: %d groups, %d head bytes", stream.groupsPerBlock,
                       stream.headBytes);
    MainLog.WriteLog(0, L"%s", setupError_);
    return false;
  }
  if (!IsKnownRateCode(stream.rateCode)) {
    setupError_.Format(L"FrameDecoder: setup error: rate code %d", stream.rateCode);
    MainLog.WriteLog(0, L"%s", setupError_);
    return false;
  }
  std::array<bool, kChannels> seen{};
  for (int n = 0; n < kChannels; ++n) {
    const std::int32_t c = stream.channelNumbers[n];
    if (c < 0 || c >= kChannels || seen[c]) {
      setupError_.Format(L"FrameDecoder: setup error: channel order %d %d %d %d", stream.channelNumbers[0],
                         stream.channelNumbers[1], stream.channelNumbers[2], stream.channelNumbers[3]);
      MainLog.WriteLog(0, L"%s", setupError_);
      return false;
    }
    seen[c] = true;
  }
  std::array<double, kChannels> scale{};
  for (int c = 0; c < kChannels; ++c) {
    if (!stream.IsAcChannelOn(c)) continue;
    scale[c] = static_cast<double>(stream.channelGains[c]) * kAcStep / static_cast<double>(stream.acSensors[c].sensitivity);
    if (!std::isfinite(scale[c]) || scale[c] == 0.0) {
      setupError_.Format(L"FrameDecoder: setup error: channel %d calibration %g, sensitivity %g", c,
                         static_cast<double>(stream.channelGains[c]),
                         static_cast<double>(stream.acSensors[c].sensitivity));
      MainLog.WriteLog(0, L"%s", setupError_);
      return false;
    }
  }

  tachoMode_ = tachoWanted && !primarySink_;
  multiple_ = (tripleWanted && stream.GetSampleRate() == kTripleRate) ? 3 : 1;
  blockLength_ = kFrameSamples * multiple_;
  counter_ = blockLength_;
  for (auto& sink : channelSinks_) sink->Setup(stream_);
  for (auto& sink : blockSinks_) sink->Setup(stream_);

  tachoDelayed_.assign(static_cast<std::size_t>(blockLength_), 0);
  tachoOut_.assign(static_cast<std::size_t>(blockLength_), 0);
  pulseSpeeds_.assign(static_cast<std::size_t>(blockLength_), 0.0);
  scale_ = scale;
  for (int c = 0; c < kChannels; ++c)
    if (stream.IsAcChannelOn(c)) samples_[c].assign(static_cast<std::size_t>(blockLength_), 0.0);
  for (int n = 0; n < kChannels; ++n) {
    const int c = stream.channelNumbers[n];
    if (stream.IsAcChannelOn(c)) slotChannel_[slotCount_++] = c;
  }

  groupBytes_ = stream.GroupBytes();
  dataBytes_ = stream.GroupsBytes();
  headPosition_ = headFirst ? 0 : dataBytes_;
  dataPosition_ = headFirst ? 16 : 0;
  frameTime_ = stream.GetSampleRate() > 0 ? kFrameSamples / static_cast<double>(stream.GetSampleRate()) : 0.0;
  Reset();
  return true;
}

void FrameDecoder::Reset() {
  streamTime_ = 0.0;
  delayLine_.assign(static_cast<std::size_t>(std::max(stream_.rateCode, 0)), 0);
  delayPosition_ = 0;
  delayFlags_ = 0;
  meter_.Init(stream_.GetSampleRate(), stream_.tachoSensor.pulsesPerRotation, stream_.tachoSensor.minSpeed, 8, 10);
  outFlag_ = false;
}

int FrameDecoder::CheckHead(const BYTE* frame) const { return CheckFrameHead(frame + headPosition_); }

void FrameDecoder::AddChannelSink(std::shared_ptr<FrameSink> sink) {
  if (sink) channelSinks_.push_back(std::move(sink));
}

void FrameDecoder::AddBlockSink(std::shared_ptr<FrameSink> sink) {
  if (sink) blockSinks_.push_back(std::move(sink));
}

void FrameDecoder::SetPrimarySink(std::shared_ptr<FrameSink> sink) { primarySink_ = std::move(sink); }

void FrameDecoder::SetDcSource(int channel, ExternalDcValue* source) {
  if (Valid(channel)) dcSources_[channel] = source;
}

bool FrameDecoder::HasBlockSinkFor(int channel) const {
  return std::any_of(blockSinks_.begin(), blockSinks_.end(),
                     [channel](const auto& sink) { return sink->GetChannel() == channel; });
}

// Turning values back into frames is the record writer's hot loop (see VectorLoops.h). It keeps the true
// division: a multiplication by the reciprocal rounds differently near whole codes and would change
// stored samples, and a corrected reciprocal costs more steps than this processor's divisions, whose
// lanes side by side give the same quotients as one at a time.
#pragma GCC push_options
#pragma GCC optimize("no-trapping-math", "tree-vectorize")

namespace {

// value / scale limited to +-kMaxCode, and 0 for a value that is no number: the code before its
// truncation toward zero. For one value or for the lanes of a vector of them; selects only, so that a
// loop of it vectorises.
// (Given back through a reference: a vector returned by value would change the calling convention
// between the clones.)
template <typename T>
[[gnu::always_inline]] inline void LimitedQuotient(const T& value, const T& scale, T& result) {
  const T limit = T{} + static_cast<double>(kMaxCode);
  T q = value / scale;
  q = q > -limit ? q : -limit;
  q = q < limit ? q : limit;
  result = value == value ? q : T{};
}

inline std::int32_t EncodeScaled(double value, double scale) {
  double q = 0.0;
  LimitedQuotient(value, scale, q);
  return static_cast<std::int32_t>(q);
}

PM_WIDE_VECTOR_CLONES void EncodeBlock(const double* values, std::int32_t count, double scale, std::int32_t* codes) {
  for (std::int32_t i = 0; i < count; ++i) codes[i] = EncodeScaled(values[i], scale);
}

// The eight samples of a group.
using GroupValues = double __attribute__((vector_size(8 * sizeof(double))));
using GroupCodes = std::int32_t __attribute__((vector_size(8 * sizeof(std::int32_t))));

// A sample's 24-bit code, little-endian, by one 4-byte store: its fourth byte lands on the next code or on
// the group's tacho byte, both written after it.
[[gnu::always_inline]] inline void PutCode(BYTE* out, std::int32_t code) {
  static_assert(std::endian::native == std::endian::little);
  std::memcpy(out, &code, 4);
}

// The tacho byte of a group: bit j set when the mark of the group's sample j is not 0. Each mark byte is
// folded onto its lowest bit, and one multiplication gathers the eight bits, in order, into the top byte.
[[gnu::always_inline]] inline BYTE TachoByte(const BYTE* marks) {
  std::uint64_t m = 0;
  std::memcpy(&m, marks, 8);
  m |= m >> 4;
  m |= m >> 2;
  m |= m >> 1;
  m &= 0x0101010101010101u;
  return static_cast<BYTE>((m * 0x0102040810204080u) >> 56);
}

// The groups for a fixed number of channels, a group at a time: the divisions of one group run while the
// codes of the one before are stored. A channel without scale gives codes of 0.
template <int kCount>
[[gnu::always_inline]] inline BYTE* EncodeGroupsOf(const double* const* values, const double* scales,
                                                    const BYTE* marks, std::int32_t groups, BYTE* out) {
  GroupValues scale[kCount > 0 ? kCount : 1];
  GroupCodes keep[kCount > 0 ? kCount : 1];
  const double* from[kCount > 0 ? kCount : 1];
  for (int k = 0; k < kCount; ++k) {
    scale[k] = GroupValues{} + scales[k];
    keep[k] = GroupCodes{} + (scales[k] != 0.0 ? -1 : 0);
    from[k] = values[k];
  }
  for (std::int32_t g = 0; g < groups; ++g) {
    const std::size_t first = static_cast<std::size_t>(g) * 8;
    GroupCodes codes[kCount > 0 ? kCount : 1];
    for (int k = 0; k < kCount; ++k) {
      GroupValues v;
      std::memcpy(&v, from[k] + first, sizeof v);
      GroupValues q;
      LimitedQuotient(v, scale[k], q);
      codes[k] = __builtin_convertvector(q, GroupCodes) & keep[k];
    }
    for (int j = 0; j < 8; ++j) {
      for (int k = 0; k < kCount; ++k) {
        PutCode(out, codes[k][j]);
        out += 3;
      }
    }
    *out++ = marks != nullptr ? TachoByte(marks + first) : 0;
  }
  return out;
}

PM_WIDE_VECTOR_CLONES BYTE* EncodeGroupsOfCount(int count, const double* const* values, const double* scales,
                                                const BYTE* marks, std::int32_t groups, BYTE* out) {
  switch (count) {
    case 1:
      return EncodeGroupsOf<1>(values, scales, marks, groups, out);
    case 2:
      return EncodeGroupsOf<2>(values, scales, marks, groups, out);
    case 3:
      return EncodeGroupsOf<3>(values, scales, marks, groups, out);
    case 4:
      return EncodeGroupsOf<4>(values, scales, marks, groups, out);
    default:
      return EncodeGroupsOf<0>(values, scales, marks, groups, out);
  }
}

}  // namespace

std::int32_t FrameDecoder::RawFromValue(int channel, double value) const {
  if (!Valid(channel) || scale_[channel] == 0.0) return 0;
  return EncodeScaled(value, scale_[channel]);
}

void FrameDecoder::RawFromValues(int channel, const double* values, std::int32_t count, std::int32_t* codes) const {
  const double scale = Valid(channel) ? scale_[channel] : 0.0;
  if (scale == 0.0) {
    std::fill(codes, codes + std::max<std::int32_t>(count, 0), 0);
    return;
  }
  EncodeBlock(values, count, scale, codes);
}

BYTE* FrameDecoder::EncodeGroups(const int* channels, const double* const* values, int count, const BYTE* marks,
                                 std::int32_t groups, BYTE* out) const {
  count = std::clamp(count, 0, kChannels);
  double scales[kChannels] = {};
  for (int k = 0; k < count; ++k) scales[k] = Valid(channels[k]) ? scale_[channels[k]] : 0.0;
  return EncodeGroupsOfCount(count, values, scales, marks, std::max<std::int32_t>(groups, 0), out);
}

#pragma GCC pop_options

const double* FrameDecoder::GetSamples(int channel) const {
  return Valid(channel) && !samples_[channel].empty() ? samples_[channel].data() : nullptr;
}

void FrameDecoder::Decode(const BYTE* frame) {
  if (blockLength_ == 0) return;
  streamTime_ += frameTime_;
  const BYTE* head = frame + headPosition_;
  const bool newBlock = counter_ >= blockLength_;
  if (newBlock) {
    counter_ = 0;
    collectedClipping_.fill(false);
    StartQuietBlock();
  }
  for (int c = 0; c < kChannels; ++c) {
    const bool overload = stream_.acSensors[c].icp != 0 && (head[6] & (0x80 >> c)) != 0;
    collectedOverload_[c] = newBlock ? overload : (collectedOverload_[c] || overload);
  }
  DecodeDc(head);
  DecodeGroups(frame + dataPosition_);
  if (counter_ >= blockLength_) CompleteBlock();
}

void FrameDecoder::DecodeDc(const BYTE* head) {
  for (int c = 0; c < kChannels; ++c) {
    if (ExternalDcValue* source = dcSources_[c]) {
      CSingleLock guard(&source->lock, TRUE);
      const float v = source->value;
      dcValue_[c] = v;
      dcNoValue_[c] = v >= std::numeric_limits<float>::max();
    } else {
      const auto word = static_cast<std::int16_t>((head[7 + 2 * c] << 8) | head[8 + 2 * c]);
      dcValue_[c] = static_cast<double>(static_cast<float>(word) * kDcStep);
      dcNoValue_[c] = word == 0x7FFF;
    }
  }
  for (auto& sink : channelSinks_) {
    const int c = sink->GetChannel();
    if (Valid(c)) sink->SetDcValue(dcValue_[c]);
  }
}

BYTE FrameDecoder::Delay(BYTE flag) {
  if (delayLine_.empty()) return flag;
  const BYTE out = delayLine_[delayPosition_];
  delayLine_[delayPosition_] = flag;
  delayFlags_ += static_cast<std::int32_t>(flag) - static_cast<std::int32_t>(out);
  if (++delayPosition_ == delayLine_.size()) delayPosition_ = 0;
  return out;
}

void FrameDecoder::DecodeGroups(const BYTE* data) {
  double* out[kChannels];
  double scales[kChannels];
  bool clipping[kChannels] = {};
  for (int n = 0; n < slotCount_; ++n) {
    out[n] = samples_[slotChannel_[n]].data() + counter_;
    scales[n] = scale_[slotChannel_[n]];
  }
  switch (slotCount_) {
    case 1: UnpackGroups<1>(data, groupBytes_, out, scales, clipping); break;
    case 2: UnpackGroups<2>(data, groupBytes_, out, scales, clipping); break;
    case 3: UnpackGroups<3>(data, groupBytes_, out, scales, clipping); break;
    case 4: UnpackGroups<4>(data, groupBytes_, out, scales, clipping); break;
    default: break;
  }
  for (int n = 0; n < slotCount_; ++n)
    if (clipping[n]) collectedClipping_[slotChannel_[n]] = true;
  if (tachoSkipped_) {
    blockQuiet_ = false;
    counter_ += kFrameSamples;
  } else {
    DecodeTacho(data);
  }
}

// A tacho pulse comes every few thousand samples at most, and none at all without a tacho sensor: the groups
// between pulses, once the delay line holds no flag either, are taken as runs.
void FrameDecoder::DecodeTacho(const BYTE* data) {
  const BYTE* tachoBytes = data + groupBytes_ - 1;
  auto tachoByte = [&](std::int32_t g) { return tachoBytes[static_cast<std::ptrdiff_t>(g) * groupBytes_]; };
  std::int32_t g = 0;
  while (g < kGroups) {
    std::int32_t quiet = g;
    if (delayFlags_ == 0)
      while (quiet < kGroups && tachoByte(quiet) == 0) ++quiet;
    if (quiet > g) {
      QuietTacho((quiet - g) * 8);
      g = quiet;
      continue;
    }
    const BYTE tacho = tachoByte(g++);
    blockQuiet_ = false;
    // The speed is worked out again only where the pulse frequency changed: the same quotient.
    double frequency = meter_.GetPulseFrequency();
    double speed = meter_.GetSpeed();
    for (int s = 0; s < 8; ++s) {
      const BYTE delayed = Delay(static_cast<BYTE>((tacho >> s) & 1));
      tachoDelayed_[counter_] = delayed;
      if (tachoMode_) {
        bool pulse = false;
        meter_.Process(delayed != 0, pulse);
        tachoOut_[counter_] = pulse ? 1 : 0;
        if (meter_.GetPulseFrequency() != frequency) {
          frequency = meter_.GetPulseFrequency();
          speed = meter_.GetSpeed();
        }
        pulseSpeeds_[counter_] = speed;
      } else {
        tachoOut_[counter_] = delayed;
      }
      ++counter_;
    }
  }
}

// What the flag-by-flag path gives for flags of 0: the delay line (all 0) moves nothing but its position, which
// a line of zeros does not show; no mark; the meter's speed, which changes only where its time-out strikes.
void FrameDecoder::QuietTacho(std::int32_t samples) {
  const auto at = static_cast<std::size_t>(counter_);
  const auto n = static_cast<std::size_t>(samples);
  if (!arraysQuiet_) {
    std::memset(tachoDelayed_.data() + at, 0, n);
    std::memset(tachoOut_.data() + at, 0, n);
  }
  if (tachoMode_) {
    double* speeds = pulseSpeeds_.data() + at;
    std::size_t done = 0;
    while (done < n) {
      const std::size_t calm = meter_.PassQuiet(static_cast<std::uint32_t>(n - done));
      FillQuietSpeed(speeds + done, calm, meter_.GetSpeed());
      done += calm;
      if (done < n) {
        bool pulse = false;
        meter_.Process(false, pulse);
        FillQuietSpeed(speeds + done++, 1, meter_.GetSpeed());
      }
    }
  }
  counter_ += samples;
}

// The same bits, not the same value: a speed of -0 differs from one of +0 in the arrays.
void FrameDecoder::FillQuietSpeed(double* to, std::size_t count, double speed) {
  const auto bits = std::bit_cast<std::uint64_t>(speed);
  if (!arraysQuiet_ || bits != std::bit_cast<std::uint64_t>(quietSpeed_)) std::fill_n(to, count, speed);
  if (!blockSpeedSet_) {
    blockSpeed_ = speed;
    blockSpeedSet_ = true;
  } else if (bits != std::bit_cast<std::uint64_t>(blockSpeed_)) {
    blockQuiet_ = false;
  }
}

// The block just completed was quiet throughout (and nothing else wrote the arrays since): they hold its values.
void FrameDecoder::StartQuietBlock() {
  arraysQuiet_ = blockQuiet_;
  quietSpeed_ = blockSpeedSet_ ? blockSpeed_ : 0.0;
  if (arraysQuiet_ && tachoMode_ && !blockSpeedSet_) arraysQuiet_ = false;
  blockQuiet_ = true;
  blockSpeedSet_ = false;
}

void FrameDecoder::CompleteBlock() {
  bool primaryIsBlockSink = false;
  for (auto& sink : blockSinks_) {
    const int c = sink->GetChannel();
    if (Valid(c) && !samples_[c].empty()) sink->Block(samples_[c].data(), blockLength_);
    if (sink == primarySink_) primaryIsBlockSink = true;
  }
  if (primarySink_) {
    primarySink_->FillBlock(primaryIsBlockSink, pulseSpeeds_.data(), tachoOut_.data(), blockLength_, outFlag_);
  } else {
    outFlag_ = meter_.changed;
  }
  for (int c = 0; c < kChannels; ++c) {
    acOverload_[c].Publish(collectedOverload_[c], holdCount_);
    clipped_[c].Publish(collectedClipping_[c], holdCount_);
    dcOverload_[c].Publish(dcNoValue_[c], holdCount_);
  }
}
