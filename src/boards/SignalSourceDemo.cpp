/*
 * Synthesises the demonstration signal on the reading thread: for each sample row, NextValue sums
 * the profile tones and ReadBlock's callback derives the tacho mark from that sum. Phases, arming
 * state and the previous code carry over from block to block, so the signal has no seams.
 * SetChannels has to precede Connect, which loads the profiles for the requested rate rounded up,
 * and Setup has to precede StartTransfer, which takes its rate and block size from the header.
 */
#include "boards/SignalSourceDemo.h"

#include <cmath>
#include <numbers>
#include <sstream>
#include <utility>

#include "analysis/simulation/DemoProfile.h"
#include "boards/Instrument.h"
#include "boards/SimulatedFrame.h"
#include "core/fs/AppPaths.h"
#include "core/fs/PathText.h"
#include "core/fs/Paths.h"
#include "core/io/TextStreams.h"
#include "core/log/Logger.h"
#include "core/log/Ret.h"
#include "core/text/FileTexts.h"
#include "core/values/FrameChecksum.h"

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;
// An RMS amplitude a in units of the 1000-fold sine peak: a x 1000 x sqrt 2.
constexpr double kPeakPerRms = 1414.213562373095;

// Throws what the profile's reading throws; a file that cannot be opened or read as well.
std::unique_ptr<DemoProfile> LoadProfile(const std::wstring& path, std::int32_t rate) {
  std::string bytes;
  if (ReadWholeFile(path, bytes) != m7100::NoError) throw std::runtime_error("cannot read " + WideToUtf8(path.c_str()));
  std::istringstream in(std::move(bytes));
  return std::make_unique<DemoProfile>(rate, in);
}

}  // namespace

SignalSourceDemo::SignalSourceDemo() = default;

// The thread calls this class's overrides and uses its profiles, so it must end here; by the time
// the base destructor stops it, both are gone.
SignalSourceDemo::~SignalSourceDemo() { StopReading(); }

bool SignalSourceDemo::Connect() {
  StopReading();
  if (board_ == nullptr || board_->sourceName.IsEmpty()) {
    MainLog.WriteLog(0, L"demo file not entered");
    return false;
  }
  if (!IsNameInsideFolder(board_->sourceName)) {
    MainLog.WriteLog(0, L"demo file error %s: not a name inside the demo folder", board_->sourceName);
    return false;
  }
  std::int32_t rate = header_.channels.sampleRate;
  RoundUpToStdRate(rate);
  const AppPaths& paths = AppPaths::Get();
  try {
    // Assigned only after a successful load, so a failed Connect leaves the previous profile in
    // place.
    profiles_[0] = LoadProfile(JoinPath(paths.GetDemoPath(), board_->sourceName.str()), rate);
  } catch (const std::exception& e) {
    MainLog.WriteLog(0, L"demo file error %hs", e.what());
    return false;
  } catch (...) {
    MainLog.WriteLog(0, L"demo file error");
    return false;
  }
  static const wchar_t* const kExtraFiles[] = {L"demo1.txt", L"demo2.txt"};
  for (int i = 0; i < 2; ++i) {
    try {
      profiles_[i + 1] = LoadProfile(JoinPath(paths.DataDir, kExtraFiles[i]), rate);
    } catch (...) {
      // The extra profiles are optional: the previous one (or none) stays.
    }
  }
  return true;
}

bool SignalSourceDemo::Disconnect() {
  StopReading();
  return true;
}

bool SignalSourceDemo::SetChannels(const ChannelSetup& channels) {
  TakeChannels(channels);
  return true;
}

bool SignalSourceDemo::Setup() {
  SetupSimulatedStream();
  return true;
}

bool SignalSourceDemo::StartTransfer(std::uint32_t /*initialBlocks*/) {
  StopReading();
  head_.Start();
  // A negative start value lets a first code of zero or more count as an upward crossing. The
  // phases start again at zero here, but the profiles are not rewound.
  previousCode_ = -1.0;
  tachoArmed_ = true;
  phases_.fill(0.0);
  rate_ = header_.GetSampleRate();
  const auto bytes = static_cast<std::uint32_t>(header_.BlockBytes());
  AllocRing(bytes, 15 * bytes, 0, 0);
  return StartReading();
}

bool SignalSourceDemo::StopTransfer() {
  RequestStop();
  return true;
}

double SignalSourceDemo::NextValue() {
  const double nyquist = 0.5 * rate_;
  double v = 0.0;
  peak_ = 0.0;
  for (int p = 0; p < kProfiles; ++p) {
    if (!profiles_[p]) continue;
    const double* fa = profiles_[p]->Next();
    // At 65536 Hz a tone of 40000 Hz is left out, as half the rate is 32768. It adds nothing to
    // the peak either, so it cannot raise the tacho's re-arm level.
    if (fa[0] < nyquist) {
      v += std::sin(phases_[p]) * fa[1] * kPeakPerRms;
      peak_ += std::fabs(fa[1]) * kPeakPerRms;
    }
    // The phase advances for a muted tone too, so it comes back in step. One subtraction is enough
    // to wrap while the frequency does not exceed the sample rate.
    phases_[p] += fa[0] * kTwoPi / rate_;
    if (phases_[p] > kTwoPi) phases_[p] -= kTwoPi;
  }
  return v;
}

bool SignalSourceDemo::ReadBlock(BYTE* block, std::uint32_t length) {
  const bool channel0 = header_.IsAcChannelOn(0);
  return WriteSimulatedFrame(header_, head_, block, length, [&](double (&values)[kPacketAcChannels]) {
    values[0] = NextValue();
    values[1] = values[2] = values[3] = 0.0;
    if (!channel0) return false;
    const double code = EncodeSample24(values[0]);
    const bool up = tachoArmed_ && previousCode_ < 0.0 && code >= 0.0;
    if (up) tachoArmed_ = false;
    // Tones with peaks of 1000 and 100 give a peak of 1100, so the tacho re-arms below -275.
    // NextValue must run first in the row, as it sets the peak used here.
    if (values[0] < -kTachoRearmShare * peak_) tachoArmed_ = true;
    previousCode_ = code;
    return up;
  });
}
