/*
 * Keeps a transform pair per channel and forwards value and text requests to it. The getters go
 * through GetPair, which turns a bad channel number or an emptied slot into null, and they answer
 * null with the undefined value or an empty text.
 */
#include "analysis/transforms/ChannelTransformList.h"

#include "core/values/ValueFunctions.h"

namespace {

const CString& EmptyText() {
  // Static because the text getters return a reference, which must outlive the call.
  static const CString empty;
  return empty;
}

}  // namespace

void ChannelTransformList::Init(const std::vector<ChannelValueSource>& channels, bool convert,
                                const UnitTextMaker& makeUnitText) {
  // Destroys the earlier pairs, so pointers obtained from GetPair must not be used after Init.
  pairs_.clear();
  pairs_.reserve(channels.size());
  for (const ChannelValueSource& channel : channels) {
    auto pair = std::make_unique<ValueTransformPair>();
    pair->InitFromRecord(channel, convert, makeUnitText);
    pairs_.push_back(std::move(pair));
  }
}

const ValueTransformPair* ChannelTransformList::GetPair(int channel) const {
  // With three channels, 0 to 2 pass; -1 and 3 give null.
  if (channel < 0 || channel >= Count()) return nullptr;
  return pairs_[channel].get();
}

bool ChannelTransformList::SetPair(int channel, std::unique_ptr<ValueTransformPair> pair) {
  if (channel < 0 || channel >= Count()) return false;
  // A null pair is accepted and leaves the channel without one, as ClearPairs does.
  pairs_[channel] = std::move(pair);
  return true;
}

void ChannelTransformList::ClearPairs() {
  // Resets the slots instead of clearing the vector, so Count and the channel numbers stay the
  // same.
  for (auto& pair : pairs_) pair.reset();
}

double ChannelTransformList::GetValue(int channel, int index) const {
  const ValueTransformPair* pair = GetPair(channel);
  return pair ? pair->GetValue(index) : m7100::UndefinedValue();
}

double ChannelTransformList::GetStoredValue(int channel, int index) const {
  const ValueTransformPair* pair = GetPair(channel);
  return pair ? pair->GetStoredValue(index) : m7100::UndefinedValue();
}

double ChannelTransformList::GetUnitValue(int channel, int index) const {
  const ValueTransformPair* pair = GetPair(channel);
  return pair ? pair->GetUnitValue(index) : m7100::UndefinedValue();
}

const CString& ChannelTransformList::GetKindText(int channel) const {
  const ValueTransformPair* pair = GetPair(channel);
  return pair ? pair->GetKindText() : EmptyText();
}

const CString& ChannelTransformList::GetUnitText(int channel) const {
  const ValueTransformPair* pair = GetPair(channel);
  return pair ? pair->GetUnitText() : EmptyText();
}
