/*
 * Add gathers the status word and channel of each buffer, and FormatText then picks one message
 * from the combined flags. Channels are listed only for ICP errors and overloads.
 */
#include "balancing/MeasStatusCollector.h"

#include "datamodel/records/RecordStatus.h"
#include "settings/texts/TextsCommon.h"

namespace {

// The word, a blank and the channel numbers counted from 1, joined by ", ".
CString WithChannels(const CString& word, const std::vector<std::uint8_t>& channels) {
  // Channels 0 and 2 give the word followed by "1, 3".
  CString text = word;
  text += L" ";
  for (std::size_t i = 0; i < channels.size(); ++i) {
    if (i > 0) text += L", ";
    CString number;
    number.Format(L"%d", channels[i] + 1);
    text += number;
  }
  return text;
}

}  // namespace

// Channels are kept in call order and not checked for duplicates, so a channel added twice with
// the same error is listed twice.
void MeasStatusCollector::Add(std::int32_t status, std::uint8_t channel) {
  flags |= status;
  const auto word = static_cast<std::uint32_t>(status);
  if (m7100::HasIcpError(word)) icpErrorChannels.push_back(channel);
  if (m7100::HasOverload(word)) overloadChannels.push_back(channel);
}

CString MeasStatusCollector::FormatText() const {
  const auto word = static_cast<std::uint32_t>(flags);
  const TextsError& e = g_TextsError;
  // The order of the tests is the priority: with overload and low speed both set, only the
  // overload is reported.
  if (m7100::IsStreamError(word)) return e.Stream;
  if (m7100::IsSourceFinished(word)) return e.EndOfRec;
  if (m7100::HasIcpError(word)) return WithChannels(e.Icp, icpErrorChannels);
  if (m7100::HasOverload(word)) return WithChannels(e.Overload, overloadChannels);
  if (m7100::IsLowSpeed(word)) return e.LoSpeed;
  if (m7100::IsHighSpeed(word)) return e.HiSpeed;
  if (m7100::IsUnstableLineFrequency(word)) return e.UnstableLineFreq;
  if (m7100::IsUnstableAmplitude(word)) return e.UnstableAmplitude;
  if (m7100::IsUnstablePhase(word)) return e.UnstablePhase;
  if (m7100::IsUnstableSpeed(word)) return e.UnstableSpeed;
  if (m7100::IsLineFrequencyError(word)) return e.LineFreqError;
  return CString();
}
