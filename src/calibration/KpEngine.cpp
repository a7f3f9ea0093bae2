/*
 * Runs the calibration measurement on the loop thread while other threads hand in configurations
 * and fetch results under the shared lock. OnLoopBegin takes over the configuration and sets up
 * the board, OnSetup prepares the evaluator, and OnFinished passes it each block and publishes
 * what is new. Private copies of the configuration let the loop work without holding the lock.
 */
#include "calibration/KpEngine.h"

#include "boards/Instrument.h"
#include "boards/SignalSource.h"
#include "calibration/KpSensitivities.h"
#include "core/log/Logger.h"

KpEngine::KpEngine() = default;

KpEngine::~KpEngine() {
  // The loop calls this object's hooks: it ends before the members go.
  Stop();
  StopMeasLoop();
}

// The results are emptied under a new stamp, so a polling reader sees the old values vanish at
// once. The pending flag keeps OnFinished from publishing values of the previous configuration
// until the loop has taken this one up.
void KpEngine::SetConfig(const KpConfig& config) {
  CSingleLock g(&shared_.lock, TRUE);
  KpConfig::CopyIfNewer(config, shared_.config);
  shared_.pending = true;
  for (KpResults& r : shared_.results) {
    r.stamp = NextStamp(r.stamp);
    r.Clear();
  }
}

std::uint32_t KpEngine::GetConfigStamp() {
  CSingleLock g(&shared_.lock, TRUE);
  return shared_.config.stamp;
}

// Both outputs are judged against the stamps in the caller's own records, so each reader keeps its
// records between calls; passing fresh ones makes the same data count as new again.
void KpEngine::GetResults(KpConfig& config, KpResults& results, bool& mismatch, bool& newer) {
  CSingleLock g(&shared_.lock, TRUE);
  mismatch = KpConfig::CopyIfNewer(shared_.config, config);
  newer = shared_.results[0].stamp != results.stamp;
  if (newer) results = shared_.results[0];
}

void KpEngine::Start() {
  // Cleared before the loop starts, because OnLoopBegin gives up at once when it finds the flag
  // set.
  stopRequested_ = false;
  autoRestart = 1;
  StartMeasLoop();
}

void KpEngine::Stop() {
  // A round that a new board part asked for must not start after the stop.
  stopRequested_ = true;
  autoRestart = 0;
  Terminate(false);
}

CString KpEngine::GetErrorText() {
  CSingleLock g(&errorLock_, TRUE);
  return errorText_;
}

bool KpEngine::IsErrorOpen() {
  CSingleLock g(&errorLock_, TRUE);
  return errorOpen_;
}

void KpEngine::SetError(const CString& text) {
  MainLog.WriteLog(0, L"KpEngine error: %s", text);
  {
    CSingleLock g(&errorLock_, TRUE);
    // Only the first error gets through. No method sets errorOpen_ back to true, so the text also
    // survives a later Start.
    if (errorOpen_ && errorText_.IsEmpty()) errorText_ = text;
    errorOpen_ = false;
  }
  stopRequested_ = true;
  autoRestart = 0;
  running_ = 0;
  Terminate(false);
}

bool KpEngine::SameBoardPart(const KpConfig& a, const KpConfig& b) {
  const KpInput& x = a.device.input;
  const KpInput& y = b.device.input;
  return x.fsc == y.fsc && x.channel == y.channel && x.icp == y.icp && x.turnOffHipass == y.turnOffHipass;
}

// Checked in this order, and only the first offending key is reported. The sign of settlingLen is
// tested before the cast, which would turn -1 into 4294967295.
bool KpEngine::CheckConfig() {
  const KpProc& proc = active_.device.proc;
  const wchar_t* key = nullptr;
  if (active_.device.input.fsc <= 0) {
    key = L"fsc";
  } else if (proc.settlingLen < 0 || static_cast<std::uint32_t>(proc.settlingLen) > kMaxBlockSamples) {
    key = L"settlingLen";
  } else if (proc.measLen > kMaxBlockSamples) {
    key = L"measLen";
  } else if (proc.measCnt > kMaxMeasCnt) {
    key = L"measCnt";
  }
  if (key == nullptr) return true;
  CString text;
  text.Format(L"error config (%s)", key);
  SetError(text);
  return false;
}

void KpEngine::OnLoopBegin() {
  if (stopRequested_) {
    running_ = 0;
    return;
  }
  {
    CSingleLock g(&shared_.lock, TRUE);
    KpConfig::CopyIfNewer(shared_.config, active_);
    shared_.pending = false;
  }
  // Remembers what the board is set up with; active_ may be overwritten by later configurations
  // during the round.
  setUp_ = active_;
  if (!CheckConfig()) return;
  Instrument& instrument = GetInstrument();
  const int perBoard = static_cast<int>(instrument.acPerBoard);
  const int boards = instrument.GetBoardRecordCount();
  const int channel = active_.device.input.channel;
  if (instrument.boards.empty() || perBoard <= 0 || channel >= perBoard * boards) {
    SetError(L"error get modul");
    return;
  }
  // Channels are numbered through all boards: with 4 per board, channel 6 is channel 2 of board 1.
  // The check above keeps the index within the recorded boards.
  BoardConfig* board = instrument.GetBoard(channel / perBoard);
  channelInBoard_ = static_cast<std::uint8_t>(channel % perBoard);
  if (!CreateSignalSource(board, false)) {
    SetError(L"error init device");
    return;
  }
  SignalSource* source = GetSource();
  settings.trigger = BoardTriggerSettings();
  settings.inputHighPassOff = active_.device.input.turnOffHipass ? 1 : 0;
  ChannelSetup channels;
  // A simulated source runs at its maximum rate whatever fsc says, which is why ApplyConfig takes
  // the rate from the block view.
  channels.sampleRate = source->IsSimulated() ? source->GetMaxRate() : active_.device.input.fsc;
  for (int i = 0; i < BoardBlockView::kChannels; ++i) {
    channels.acOn[i] = source->HasAcChannel(i) && i == channelInBoard_ ? 1 : 0;
    channels.dcOn[i] = 0;
    // ICP is cleared on every channel first, so that a channel measured in an earlier round does
    // not keep it.
    board->GetAcSensorConfig(i)->icp = 0;
  }
  channels.tachoOn = 0;
  channels.flagByte = 1;
  board->GetAcSensorConfig(channelInBoard_)->icp = active_.device.input.icp ? 1 : 0;
  if (!source->SetChannels(channels)) SetError(L"error signal settings");
}

void KpEngine::OnSetup() {
  SetInitialBlocks(0);
  SetIcpSettleSeconds(10);
  ApplyConfig();
}

void KpEngine::ApplyConfig() {
  if (!CheckConfig()) return;
  // Zero frequency and amplitude are raised or kept by CheckUnits, so a sensitivity table is
  // looked up at 0.1 and 0.
  const KpSensitivities sensitivities(active_.device.sensor, active_.meas.unit, 0.0, 0.0);
  if (!sensitivities.errorText.IsEmpty()) SetError(sensitivities.errorText);
  const BoardBlockView& view = GetBlockView();
  evaluator_.Reset(active_.device.proc, active_.device.filters, view.sampleRate, sensitivities.factor,
                   sensitivities.order, view.integrationFactor1, view.integrationFactor2);
}

void KpEngine::OnFinished() {
  bool changed = false;
  {
    CSingleLock g(&shared_.lock, TRUE);
    changed = KpConfig::CopyIfNewer(shared_.config, active_);
    shared_.pending = false;
  }
  if (changed) {
    // Compared with the round's set-up rather than the previous configuration. In either case the
    // current block is dropped, as it was recorded before the change was taken up.
    if (SameBoardPart(active_, setUp_)) {
      ApplyConfig();
    } else if (!stopRequested_) {
      // Another round follows this one: the stopped transfer ends the current round.
      restart_ = 1;
      if (SignalSource* source = GetSource()) source->StopTransfer();
    }
    return;
  }
  const BoardBlockView& view = GetBlockView();
  if (!view.IsAcOn(channelInBoard_)) return;
  evaluator_.ProcessBlock(view.channels[channelInBoard_], view.sampleCount);
  // The lock is taken only after the evaluation. A configuration may have arrived meanwhile, and
  // then these results must not refill the records SetConfig has just cleared.
  CSingleLock g(&shared_.lock, TRUE);
  if (!shared_.pending && shared_.results[0].stamp != evaluator_.GetResults().stamp)
    shared_.results[0] = evaluator_.GetResults();
}
