/*
 * A worker connects to the first board, starts its output and then reads answers in a loop,
 * publishing each one to the page as a whole copy. Parameters travel the other way: the loop
 * fetches them after each answer and sends them on only if they changed. A failure ends the loop
 * and leaves its text for the page to fetch.
 */
#include "calibration/StatEngine.h"

#include "boards/Instrument.h"
#include "core/log/Logger.h"

StatEngine::~StatEngine() { Stop(); }

void StatEngine::SetParams(bool tacho, float rate) {
  // Both values change under one lock, so the worker never pairs a new mode with an old rate.
  CSingleLock guard(&paramLock_, TRUE);
  tacho_ = tacho;
  rate_ = rate;
}

void StatEngine::ReadParams(bool& tacho, float& rate) {
  CSingleLock guard(&paramLock_, TRUE);
  tacho = tacho_;
  rate = rate_;
}

void StatEngine::GetValues(Values& out) {
  CSingleLock guard(&valueLock_, TRUE);
  out = values_;
}

void StatEngine::ResetValues() {
  CSingleLock guard(&valueLock_, TRUE);
  values_ = Values();
}

CString StatEngine::GetErrorText() {
  CSingleLock guard(&errorLock_, TRUE);
  return errorText_;
}

void StatEngine::SetError(const wchar_t* text) {
  CSingleLock guard(&errorLock_, TRUE);
  // A later failure in the same run is still logged but does not replace the text.
  if (errorText_.IsEmpty()) errorText_ = text;
  MainLog.WriteLog(0, L"StatEngine: %s", text);
}

void StatEngine::Run() {
  {
    CSingleLock guard(&errorLock_, TRUE);
    errorText_.Empty();
  }
  Instrument& instrument = GetInstrument();
  BoardConfig* board = instrument.GetBoardCount() > 0 ? instrument.GetBoard(0) : nullptr;
  if (board == nullptr || !source_.AttachBoard(board) || !source_.Connect()) {
    SetError(L"Error while connecting.");
    source_.Disconnect();
    return;
  }
  bool tacho = false;
  float rate = 0.0f;
  ReadParams(tacho, rate);
  if (!source_.SetOutput(tacho, rate)) {
    SetError(L"Error while starting.");
    source_.Disconnect();
    return;
  }
  ReadLoop(tacho, rate);
  // Also after a failed resend: the output must not keep running. Their own failures
  // change nothing more; the first error stays.
  source_.OutputOff();
  source_.Disconnect();
}

void StatEngine::ReadLoop(bool tacho, float rate) {
  Values values;
  {
    CSingleLock guard(&valueLock_, TRUE);
    values_ = values;
  }
  while (worker_.KeepRunning()) {
    // Counted in the local copy before the read, so a failed read leaves the published count at
    // the answers received.
    ++values.count;
    if (!source_.ReceiveServiceAnswer(values.periodCount, values.battery, values.tempIn, values.tempOut)) {
      SetError(L"Error while reading values.");
      return;
    }
    {
      CSingleLock guard(&valueLock_, TRUE);
      values_ = values;
    }
    bool newTacho = false;
    float newRate = 0.0f;
    ReadParams(newTacho, newRate);
    // Compared with the values last sent, so a change from 1.0 to 2.0 is sent once.
    if (newTacho == tacho && newRate == rate) continue;
    tacho = newTacho;
    rate = newRate;
    if (!source_.SendOutputCommand(tacho, rate)) {
      SetError(L"Error while setting.");
      return;
    }
  }
}
