/*
 * Turns the raw bytes of a signal source into filtered channel samples, DC values, speeds and
 * trigger marks, all reached through view_. After Setup, AppendToFrame collects bytes until
 * current_ holds a full frame, CheckPacketHead examines its head, and ProcessFrame decodes it and
 * conditions the block once the decoder has one complete. The view points into arrays of the
 * decoder and of this class, so it holds only until the next Setup or Release. BeginRound restarts
 * the stream without giving up those arrays.
 */
#include "boards/BoardBlockConditioner.h"

#include <algorithm>
#include <cstring>

#include "analysis/filters/FirChain.h"
#include "boards/BoardStatus.h"
#include "boards/FrameSink.h"
#include "boards/Instrument.h"
#include "boards/SignalSource.h"
#include "core/fs/AppPaths.h"
#include "core/fs/Paths.h"
#include "core/fs/UtilsError.h"
#include "core/io/Config.h"
#include "core/log/Logger.h"
#include "core/text/TextHelpers.h"

namespace {

constexpr int kSettlingSeconds = 3;
// Durations are counted in units of 100 ns.
constexpr std::int64_t kUnitsPerSecond = 10000000;

// The integer of a settings text, or the default for a text that is none.
int ParseIniNumberText(const CString& text, int fallback) {
  const std::wstring& t = text.str();
  std::size_t used = 0;
  try {
    // Text after the digits is ignored, so "10 s" gives 10. stol throws when there are no digits
    // or the number does not fit, which leads to the fallback below.
    const long value = std::stol(t, &used, 10);
    if (used == 0 || value < INT32_MIN || value > INT32_MAX) return fallback;
    return static_cast<int>(value);
  } catch (...) {
    return fallback;
  }
}

// Reads the key of section "LOG DC" of the file over the value: a text the file gives
// replaces it, an empty one too (a later file may switch the log off); a number only when
// the file gives one.
void ReadKey(const std::wstring& file, const wchar_t* key, CString& value) {
  if (file.empty()) return;
  value = IniRead(L"LOG DC", key, value, file.c_str());
}

void ReadKey(const std::wstring& file, const wchar_t* key, int& value) {
  if (file.empty()) return;
  const CString text = IniRead(L"LOG DC", key, L"", file.c_str());
  // The current value is also the fallback, so a text that is no number leaves what an earlier
  // file gave.
  if (!text.IsEmpty()) value = ParseIniNumberText(text, value);
}

}  // namespace

BoardBlockConditioner::BoardBlockConditioner() = default;

BoardBlockConditioner::~BoardBlockConditioner() { Release(); }

void BoardBlockConditioner::Release() {
  // Swapping with an empty vector gives the memory back; clear() would keep the capacity.
  std::vector<BYTE>().swap(frame_);
  current_ = nullptr;
  std::vector<BYTE>().swap(triggerBytes_);
  frameFill_ = 0;
  view_.Clear();
}

void BoardBlockConditioner::AddBlockSink(std::shared_ptr<FrameSink> sink) { decoder_.AddBlockSink(std::move(sink)); }
void BoardBlockConditioner::AddChannelSink(std::shared_ptr<FrameSink> sink) {
  decoder_.AddChannelSink(std::move(sink));
}
void BoardBlockConditioner::AddDcSink(std::shared_ptr<FrameSink> sink) { decoder_.SetPrimarySink(std::move(sink)); }

void BoardBlockConditioner::SetFirChain(int channel, std::unique_ptr<FirChain> chain) {
  // A channel out of range is ignored and its chain destroyed. Neither Release nor Setup touches
  // these chains, so they may be set before Setup and stay for later ones.
  if (channel >= 0 && channel < kChannels) fir_[static_cast<std::size_t>(channel)] = std::move(chain);
}

void BoardBlockConditioner::SetInitialBlocks(std::uint32_t count) {
  initialBlocks_ = count;
  decoder_.SetHoldCounts(0);
}

void BoardBlockConditioner::Setup(SignalSource& source, const BoardTriggerSettings& trigger, bool tachoWanted,
                                  bool tripleWanted) {
  Release();
  trigger_ = trigger;
  // Null for a source without a board; the status updates are then skipped.
  status_ = source.GetBoard() ? &source.GetBoard()->status : nullptr;
  const RecordingSetup& stream = source.GetHeader();
  filtersActive_ = source.IsHardware() && stream.channels.flagByte != 0;
  if (!decoder_.Setup(stream, source.QueryRecordFlag(), tachoWanted, tripleWanted))
    throw utils::UtilsError(decoder_.GetSetupError(), CString());
  frame_.assign(static_cast<std::size_t>(stream.BlockBytes()), 0);
  current_ = frame_.data();
  lastHead_.fill(0);
  // Valid only after the decoder's Setup above, which is why the arrays sized by it come later.
  const std::int32_t n = decoder_.GetBlockLength();
  triggerBytes_.assign(static_cast<std::size_t>(n), 0);
  view_.sampleRate = stream.GetSampleRate();
  view_.sampleCount = n;
  view_.triggerMarks = triggerBytes_.data();
  // These three are the decoder's own arrays. SpeedFromChannel overwrites them in place, and
  // readers of the view see its results without a copy.
  view_.secondMarks = decoder_.GetTachoFlags();
  view_.values = decoder_.GetPulseSpeeds();
  view_.tachoBytes = decoder_.GetDelayedTacho();
  view_.dcValues = view_.dc.data();
  for (int c = 0; c < kChannels; ++c) {
    view_.channels[c] = decoder_.MutableSamples(c);
    view_.icp[c] = stream.acSensors[c].icp != 0 ? 1 : 0;
    acOn_[c] = stream.IsAcChannelOn(static_cast<unsigned>(c)) ? 1 : 0;
  }
  if (filtersActive_)
    for (int c = 0; c < kChannels; ++c)
      if (view_.channels[c]) biquads_[c].InitForChannel(view_.channels[c], n, stream.GetSampleRate());
  if (trigger_.speedFromChannel) {
    hysteresis_.InitHysteresis(trigger_.level, trigger_.hysteresis);
    meter_.Init(stream.GetSampleRate(), 1.0, stream.tachoSensor.minSpeed, 8, 10);
  }
  level_.Init(trigger_.level);
  if (source.IsHardware()) SetupLinearisation(source);
  SetupDcLog(source);
}

void BoardBlockConditioner::SetupLinearisation(SignalSource& source) {
  const RecordingSetup& stream = source.GetHeader();
  try {
    for (int c = 0; c < kChannels; ++c) {
      // Dropped before any check, so that a channel now off or without a file does not keep the
      // filter of an earlier Setup.
      lin_[c].reset();
      if (!acOn_[c]) continue;
      const std::wstring path = AppPaths::Get().GetSensorFilePath(stream.acSensors[c].name);
      // A sensor without a file is simply not linearised; a file that exists but cannot be loaded
      // is an error.
      if (path.empty() || !FileExists(path)) continue;
      auto filter = std::make_unique<IirFilter>();
      if (!filter->InitFromFile(path, static_cast<float>(stream.GetSampleRate())))
        throw utils::UtilsError(CString(L"Err initializing iir"), CString());
      lin_[c] = std::move(filter);
    }
  } catch (const utils::UtilsErrorUserAbort&) {
    // Passed on unwrapped, so that callers can still tell an abort from a failure.
    throw;
  } catch (const utils::UtilsError& e) {
    throw utils::UtilsError::Wrap(CString(L"Err starting lin"), CString(), e);
  }
}

DcLogSettings BoardBlockConditioner::ReadDcLogSettings() {
  DcLogSettings s;
  // The order matters: the script's configuration is read second and overrides the settings file.
  for (const std::wstring& file : {AppPaths::Get().SettingsFile, AppPaths::Get().GetScriptExCfgPath()}) {
    ReadKey(file, L"channels", s.channels);
    ReadKey(file, L"files", s.files);
    ReadKey(file, L"interval sec", s.intervalSeconds);
    ReadKey(file, L"history sec", s.historySeconds);
  }
  const DcLogSettings defaults;
  // Only negative numbers fall back to the defaults; 0 is kept, and an interval of 0 means a line
  // for every block.
  if (s.files < 0) s.files = defaults.files;
  if (s.intervalSeconds < 0) s.intervalSeconds = defaults.intervalSeconds;
  if (s.historySeconds < 0) s.historySeconds = defaults.historySeconds;
  return s;
}

std::int64_t BoardBlockConditioner::BlocksPerSecond(std::int32_t blockLength, std::int32_t sampleRate) {
  if (blockLength <= 0 || sampleRate <= 0) return 0;
  // Both divisions round down: 4096 samples at 48000 Hz last 853333 units, which gives 11 blocks
  // per second. A block longer than a second gives 0.
  const std::int64_t duration = static_cast<std::int64_t>(blockLength) * kUnitsPerSecond / sampleRate;
  return duration > 0 ? kUnitsPerSecond / duration : 0;
}

void BoardBlockConditioner::SetupDcLog(SignalSource& source) {
  dcLog_.reset();
  loggedChannels_.clear();
  logPath_.Empty();
  logCounter_ = 0;
  BoardConfig* board = source.GetBoard();
  if (!source.IsHardware() || board == nullptr) return;
  const DcLogSettings settings = ReadDcLogSettings();
  if (settings.channels.IsEmpty()) return;
  Instrument& instrument = GetInstrument();
  // At least 1, because it divides the channel numbers below.
  const int perBoard = static_cast<int>(std::max<std::uint32_t>(instrument.dcPerBoard, 1));
  const int total = instrument.GetDcChannelCount();
  std::vector<CString> parts;
  SplitText(settings.channels, CString(L","), parts);
  CString suffix;
  for (const CString& part : parts) {
    const int n = ParseIniNumberText(part, -1);
    // With a total of 0 there is no upper limit to check against.
    if (n < 0 || (total > 0 && n >= total)) {
      // A channel no board has would be logged as some other board's channel.
      MainLog.WriteLog(0, L"Error while parsing %s / %s", settings.channels, part);
      continue;
    }
    // The setting numbers channels from 0 across all boards. With 4 per board, "4,6" selects
    // channels 0 and 2 of board 1, and the file name, counting from 1, becomes dc_ch05&07.log.
    if (n / perBoard != board->tableIndex) continue;
    loggedChannels_.push_back(n % perBoard);
    CString piece;
    piece.Format(L"%s%02d", suffix.IsEmpty() ? L"_ch" : L"&", n + 1);
    suffix += piece;
  }
  if (loggedChannels_.empty()) return;
  const std::int64_t perSecond = BlocksPerSecond(decoder_.GetBlockLength(), source.GetHeader().GetSampleRate());
  // The interval is counted in blocks: 10 s at 11 blocks per second is 110. A history of 3600 s
  // then needs 360 lines, or 39600 when the interval is 0 and every block is logged.
  logInterval_ = static_cast<std::int64_t>(settings.intervalSeconds) * perSecond;
  logLines_ = settings.intervalSeconds != 0 ? settings.historySeconds / settings.intervalSeconds
                                            : static_cast<std::int64_t>(settings.historySeconds) * perSecond;
  logPath_ = CString(JoinPath(AppPaths::Get().LogDir, (L"dc" + suffix.str() + L".log")).c_str());
  dcLog_ = std::make_unique<Logger>();
  dcLog_->Open(logPath_, static_cast<int>(std::min<std::int64_t>(logLines_, INT32_MAX)), settings.files);
}

void BoardBlockConditioner::BeginRound() {
  decoder_.Reset();
  level_.Rearm();
  meter_.Reset();
  // Drops a partly collected frame, so that bytes from before the restart are not joined to new
  // ones.
  frameFill_ = 0;
  logCounter_ = 0;
  headCheck_.Reset();
}

// Returns true once current_ holds a full frame, and moves data and length past the bytes used, so
// the caller repeats until false. With frames of 1000 bytes, 2500 bytes give two frames and leave
// 500 stored for the next call.
bool BoardBlockConditioner::AppendToFrame(const BYTE*& data, std::uint32_t& length) {
  const auto size = static_cast<std::uint32_t>(frame_.size());
  if (size == 0) return false;
  if (frameFill_ == 0 && data != nullptr && length >= size) {
    // A whole frame is used where it lies, without a copy. It must be processed before the caller
    // reuses that memory.
    current_ = data;
    data += size;
    length -= size;
    return true;
  }
  current_ = frame_.data();
  const std::uint32_t take = std::min(length, size - frameFill_);
  if (take > 0) std::memcpy(frame_.data() + frameFill_, data, take);  // no block yet: data is null
  data += take;
  length -= take;
  frameFill_ += take;
  if (frameFill_ < size) return false;
  // The next call starts a new frame, while current_ still points at this one.
  frameFill_ = 0;
  return true;
}

int BoardBlockConditioner::CheckPacketHead(const CString& name, BoardStatus* status) {
  return headCheck_.Check(decoder_.HeadOf(current_), name, status);
}

bool BoardBlockConditioner::ProcessFrame() {
  // Copied because current_ may point into the caller's memory, which need not last beyond this
  // frame.
  std::memcpy(lastHead_.data(), decoder_.HeadOf(current_), lastHead_.size());
  decoder_.Decode(current_);
  if (decoder_.IsBlockComplete()) ConditionBlock();
  return true;
}

void BoardBlockConditioner::ConditionBlock() {
  const int n = decoder_.GetBlockLength();
  for (int c = 0; c < kChannels; ++c) {
    const bool overload = decoder_.IsAcOverload(c);
    view_.acOverload[c] = overload ? 1 : 0;
    view_.clipped[c] = decoder_.IsClipped(c) ? 1 : 0;
    // An overload on a channel with an ICP sensor is told as a sensor error as well.
    view_.icpError[c] = view_.icp[c] && overload ? 1 : 0;
    // For a channel that is off, the view's flags are still refreshed, but its status and samples
    // are left alone.
    if (!acOn_[c]) continue;
    if (status_) {
      status_->SetAcOverload(c, overload);
      status_->SetIcpError(c, view_.icpError[c] != 0);
    }
    if (view_.channels[c] && fir_[c]) fir_[c]->FilterAll(view_.channels[c], n);
  }
  // Each channel's filters run in their order; the channels' high-passes side by side.
  if (filtersActive_) {
    RateBiquad* active[kChannels];
    int count = 0;
    for (int c = 0; c < kChannels; ++c)
      if (acOn_[c] && view_.channels[c]) active[count++] = &biquads_[c];
    RateBiquad::FilterBuffers(active, count);
  }
  for (int c = 0; c < kChannels; ++c)
    if (acOn_[c] && view_.channels[c] && lin_[c]) lin_[c]->FilterInPlace(view_.channels[c], n);
  for (int c = 0; c < kChannels; ++c) {
    view_.dc[c] = decoder_.GetDcValue(c);
    view_.dcOverload[c] = decoder_.IsDcOverload(c) ? 1 : 0;
    if (status_) status_->SetDcOverload(c, view_.dcOverload[c] != 0);
  }
  view_.speedValid = decoder_.GetOutFlag() ? 1 : 0;
  WriteDcLine();
  // Runs last: level and speed triggers need the filtered samples, and SpeedFromChannel replaces
  // the speedValid set above.
  MakeTriggerBytes();
}

void BoardBlockConditioner::WriteDcLine() {
  if (!dcLog_) return;
  // The first block of each interval is logged: with 110, blocks 0, 110, 220 and so on. With 0 the
  // counter returns to 0 after every block.
  if (logCounter_ == 0) {
    CStringA line;
    for (int c : loggedChannels_) {
      CStringA value;
      value.Format("%9.1f;", view_.dc[static_cast<std::size_t>(c)]);
      line += value;
    }
    dcLog_->WriteLine(std::string_view(line.GetString()));
  }
  ++logCounter_;
  if (logCounter_ >= logInterval_) logCounter_ = 0;
}

void BoardBlockConditioner::MakeTriggerBytes() {
  const int n = decoder_.GetBlockLength();
  BYTE* trigger = triggerBytes_.data();
  // Clamped so that a channel number out of range cannot index past the view's channels.
  const int channel = std::clamp(trigger_.channel, 0, kChannels - 1);
  const double* source = view_.channels[channel];
  // The tacho input's bytes are the trigger before a channel's crossings take their place:
  // the speed is measured from the channel whatever triggers.
  if (trigger_.tachoInput) std::memcpy(trigger, decoder_.GetDelayedTacho(), static_cast<std::size_t>(n));
  if (trigger_.speedFromChannel && source) SpeedFromChannel(source, n);
  // The tacho input wins over the other triggers; next come the speed flags, then the level, and
  // with none of them the marks are all 0.
  if (trigger_.tachoInput) return;
  if (trigger_.speedPulse || (trigger_.acLevel && trigger_.speedFromChannel)) {
    std::memcpy(trigger, decoder_.GetTachoFlags(), static_cast<std::size_t>(n));
  } else if (trigger_.acLevel && source) {
    for (int i = 0; i < n; ++i) trigger[i] = level_.Process(source[i]) ? 1 : 0;
  } else {
    std::memset(trigger, 0, static_cast<std::size_t>(n));
  }
}

// The channel's crossings in place of the tacho input's flags, marks and speeds.
void BoardBlockConditioner::SpeedFromChannel(const double* source, int n) {
  BYTE* tacho = decoder_.MutableDelayedTacho();
  BYTE* update = decoder_.MutableTachoFlags();
  double* speeds = decoder_.MutablePulseSpeeds();
  for (int i = 0; i < n; ++i) {
    const bool crossing = hysteresis_.Process(source[i]);
    // Every crossing is marked here, whereas the update flag is set only where the meter reports a
    // fresh speed.
    tacho[i] = crossing ? 1 : 0;
    bool fresh = false;
    meter_.Process(crossing, fresh);
    update[i] = fresh ? 1 : 0;
    speeds[i] = meter_.GetSpeed();
  }
  // Known once pulses or a time-out were seen: a stopped machine has the known speed 0.
  view_.speedValid = meter_.changed ? 1 : 0;
}

int BoardBlockConditioner::GetSettlingSeconds() const {
  // One linearisation filter is enough to ask for the settling time.
  return std::any_of(lin_.begin(), lin_.end(), [](const auto& f) { return f != nullptr; }) ? kSettlingSeconds : 0;
}

void BoardBlockConditioner::ToRawSample(int channel, double value, BYTE out[3]) const {
  const std::int32_t code = decoder_.RawFromValue(channel, value);
  // Low byte first, keeping the lower 24 bits: 0x012345 becomes 45 23 01, and -2 becomes FE FF FF.
  out[0] = static_cast<BYTE>(code);
  out[1] = static_cast<BYTE>(code >> 8);
  out[2] = static_cast<BYTE>(code >> 16);
}
