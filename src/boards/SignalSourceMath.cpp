/*
 * Synthesises board frames from banks of cosine oscillators. StartTransfer resets the oscillators,
 * the head, the capture file and the ring before it starts reading; ReadBlock then fills one frame
 * at a time through a row callback that advances every channel by one sample. The tacho phase
 * advances in the same callback, so pulses and samples share one time base. ReadBlock uses all of
 * this state without a lock of its own, so reading has to be stopped before any of it is replaced.
 */
#include "boards/SignalSourceMath.h"

#include <cmath>
#include <numbers>

#include "boards/Instrument.h"
#include "boards/SimulatedFrame.h"
#include "core/fs/AppPaths.h"
#include "core/fs/Paths.h"

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;
// A value in the 16-bit capture: 32767 / 13.5 per unit.
constexpr double kCaptureScale = 2427.185185185185;

}  // namespace

SignalSourceMath::~SignalSourceMath() {
  // ReadBlock writes to the capture and uses members of this class, so reading must end before the
  // file closes and the members go.
  StopReading();
  CloseCapture();
}

bool SignalSourceMath::Disconnect() {
  StopReading();
  return true;
}

bool SignalSourceMath::SetChannels(const ChannelSetup& channels) {
  TakeChannels(channels);
  return true;
}

bool SignalSourceMath::Setup() {
  SetupSimulatedStream();
  return true;
}

std::wstring SignalSourceMath::GetCapturePath() const {
  const int entry = board_ != nullptr ? board_->tableIndex : 0;
  std::wstring name = L"signal.wav";
  if (entry > 0) name = L"signal_" + std::to_wstring(entry) + L".wav";
  return JoinPath(AppPaths::Get().DataDir, name);
}

void SignalSourceMath::CloseCapture() {
  // Starts, the block limit and the destructor all come here, so a second call has to do nothing.
  if (!captureOpen_) return;
  capture_.Close();
  captureOpen_ = false;
}

bool SignalSourceMath::StartTransfer(std::uint32_t /*initialBlocks*/) {
  StopReading();
  blockCounter_ = 0;
  CloseCapture();
  // A failed Create only leaves captureOpen_ false; the transfer goes on without a file.
  captureOpen_ = capture_.Create(GetCapturePath().c_str());
  captureBytes_.clear();
  // Room for one block with all channels on: 4 channels * 2 bytes * 1024 groups * 8 rows = 65536
  // bytes, so that push_back need not reallocate while samples are made.
  captureBytes_.reserve(static_cast<std::size_t>(kPacketAcChannels) * 2 * 1024 * kPacketGroupSamples);
  head_.Start();
  // NextValue and the tacho divide by this rate, so it must be set before reading starts.
  rate_ = header_.GetSampleRate();
  SetDefaults();
  const auto bytes = static_cast<std::uint32_t>(header_.BlockBytes());
  AllocRing(bytes, 15 * bytes, 0, 0);
  return StartReading();
}

bool SignalSourceMath::StopTransfer() {
  // The capture file stays open here; the next start, the block limit or the destructor closes it.
  RequestStop();
  return true;
}

void SignalSourceMath::SetDefaults() {
  // Phases and factors go back too, so each start repeats the same cosines; random_ is not
  // reseeded, so the noise runs on.
  for (auto& channel : components_) channel.fill(Component{});
  struct Default {
    int channel, index;
    double amplitude, phaseOffset, frequency;
    std::int32_t noise;
  };
  static constexpr Default kDefaults[] = {
      {0, 0, 141.4213562373095, 2.0, 30.0, 0},         {0, 1, 0.25144717138993633, 0, 29.8, 0},
      {0, 2, 0.07947880220536796, 0, 30.2, 0},         {0, 3, 2.8284271247461903, 0, 450.0, 0},
      {0, 4, 0.008, 0, 745.0, 10},                     {1, 0, 145.6639969244288, -120.0, 30.0, 0},
      {1, 1, 0.25144717138993633, -120.0, 29.8, 0},    {1, 2, 0.07947880220536796, -120.0, 30.2, 0},
      {1, 4, 0.008, 0, 745.0, 10},                     {2, 0, 141.4213562373095, -240.0, 30.0, 0},
      {2, 1, 0.25144717138993633, -240.0, 29.8, 0},    {2, 2, 0.07947880220536796, -240.0, 30.2, 0},
      {2, 4, 0.008, 0, 745.0, 10},                     {3, 0, 141.4213562373095, 0, 14.9, 0},
  };
  // Fields not listed keep their defaults: decay 1 and frequency step 0 mean constant amplitude
  // and frequency.
  for (const Default& d : kDefaults) {
    Component& c = components_[d.channel][d.index];
    c.amplitude = d.amplitude;
    c.phaseOffset = d.phaseOffset;
    c.frequency = d.frequency;
    c.noise = d.noise;
  }
  tachoPhase_ = 0.0;
  tachoFrequency_ = 14.9;
}

double SignalSourceMath::NextValue(int channel) {
  double v = 0.0;
  for (Component& c : components_[channel]) {
    // rand() of the C library, 0 to 32767, from a generator of the source's own.
    const double noise = static_cast<double>(random_() % 32768) * c.noise / 32767.0;
    // The noise term runs from 0 to c.noise and is never negative.
    v += c.amplitude * c.factor * std::cos(c.phaseOffset * std::numbers::pi / 180.0 + c.phase) + noise;
    c.factor *= c.decay;
    // One sample's share of a turn: 30 Hz at 65536 Hz takes about 2184.5 samples per cycle.
    c.phase += c.frequency * kTwoPi / rate_;
    c.frequency += c.frequencyStep;
    // A sweeping frequency turns round at its limits; taking the absolute value sets the direction
    // whatever sign the step had.
    if (c.frequency > c.upperFrequency)
      c.frequencyStep = -std::abs(c.frequencyStep);
    else if (c.frequency < c.lowerFrequency)
      c.frequencyStep = std::abs(c.frequencyStep);
    // One subtraction is enough while the frequency stays below the sample rate.
    if (c.phase >= kTwoPi) {
      c.phase -= kTwoPi;
      c.cycles += 1.0;
      // The count is at least 1 here, so cyclesPerBurst 0 never restarts a burst; with 5, every
      // fifth cycle sets a decayed amplitude back to full.
      if (c.cycles == c.cyclesPerBurst) {
        c.cycles = 0.0;
        c.factor = 1.0;
      }
    }
  }
  return v;
}

bool SignalSourceMath::ReadBlock(BYTE* block, std::uint32_t length) {
  const bool ok = WriteSimulatedFrame(header_, head_, block, length, [&](double (&values)[kPacketAcChannels]) {
    for (int c = 0; c < kPacketAcChannels; ++c) {
      // Disabled channels are computed as well, so their phases and the random sequence do not
      // depend on which channels are on.
      values[c] = NextValue(c);
      if (captureOpen_ && header_.IsAcChannelOn(static_cast<unsigned>(c))) {
        // The fraction is cut off and the low 16 bits are kept: 1.0 becomes 2427, stored low byte
        // first as 7B 09.
        const auto word = static_cast<std::uint16_t>(static_cast<std::int32_t>(values[c] * kCaptureScale));
        captureBytes_.push_back(static_cast<BYTE>(word));
        captureBytes_.push_back(static_cast<BYTE>(word >> 8));
      }
    }
    tachoPhase_ += tachoFrequency_ * kTwoPi / rate_;
    // A pulse marks the row in which the phase completes a turn, about every 4398 rows for 14.9 Hz
    // at 65536 Hz.
    if (tachoPhase_ < kTwoPi) return false;
    tachoPhase_ -= kTwoPi;
    return true;
  });
  if (!ok) return false;
  if (captureOpen_ && !captureBytes_.empty())
    capture_.Write(captureBytes_.data(), static_cast<std::uint32_t>(captureBytes_.size()));
  captureBytes_.clear();
  // The counter runs on past the limit, so equality closes the file once; captureOpen_ then skips
  // the capture work.
  if (++blockCounter_ == kCaptureBlocks) CloseCapture();
  return true;
}
