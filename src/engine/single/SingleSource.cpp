/*
 * Maps a channel to its board and asks a board's source for AC channels only, with DC and tacho
 * switched off.
 */
#include "engine/single/SingleSource.h"

#include <cmath>

#include "boards/Instrument.h"
#include "boards/SignalSource.h"
#include "settings/texts/TextsCommon.h"

BoardConfig* BoardOfChannel(int channelNumber) {
  Instrument& instrument = GetInstrument();
  // Integer division truncates toward zero, so without this test channel -1 at 4 per board would
  // land on board 0, and a count of 0 would divide by zero.
  if (channelNumber < 0 || instrument.acPerBoard == 0) return nullptr;
  return instrument.GetBoard(channelNumber / static_cast<int>(instrument.acPerBoard));
}

CString SignalSourceErrorText() {
  const CString& text = g_TextsBufferError.Texts[9];
  return text.IsEmpty() ? CString(L"Signal source error") : text;
}

bool SetSourceChannels(SignalSource& source, int rate, const bool ac[4], bool rateNeeded) {
  ChannelSetup channels;
  const bool ownRate = source.IsSimulated() && !(rateNeeded && source.IsNativeRate(rate));
  channels.sampleRate = ownRate ? source.GetMaxRate() : rate;
  for (int c = 0; c < 4; ++c) {
    channels.acOn[c] = ac[c] ? 1 : 0;
    channels.dcOn[c] = 0;
  }
  channels.tachoOn = 0;
  return source.SetChannels(channels);
}

double UsableFactor(double factor) { return std::isfinite(factor) && factor > 0.0 ? factor : 1.0; }
