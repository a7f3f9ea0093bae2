#pragma once
// The display values and header texts of every channel of a data buffer: one
// ValueTransformPair per channel (exports and text dumps).

#include <memory>
#include <vector>

#include "analysis/transforms/ValueTransformPair.h"

class ChannelTransformList {
 public:
  ChannelTransformList() = default;
  ChannelTransformList(const ChannelTransformList&) = delete;
  ChannelTransformList& operator=(const ChannelTransformList&) = delete;

  // One pair per channel, each made with ValueTransformPair::InitFromRecord.
  void Init(const std::vector<ChannelValueSource>& channels, bool convert, const UnitTextMaker& makeUnitText);

  // Values of a channel: the caller keeps the index below the channel's value count. A
  // channel without a pair (past the list, or cleared) gives the no-value marker and
  // empty texts.
  double GetValue(int channel, int index) const;
  double GetStoredValue(int channel, int index) const;
  double GetUnitValue(int channel, int index) const;
  const CString& GetKindText(int channel) const;
  const CString& GetUnitText(int channel) const;
  int Count() const { return static_cast<int>(pairs_.size()); }
  // Null when the channel has no pair (after ClearPairs) or lies past the list.
  const ValueTransformPair* GetPair(int channel) const;

  // Replaces (and deletes) the pair of a channel; a channel past the end is refused (false).
  bool SetPair(int channel, std::unique_ptr<ValueTransformPair> pair);
  // Deletes every pair; the channels stay, without pairs.
  void ClearPairs();

 private:
  std::vector<std::unique_ptr<ValueTransformPair>> pairs_;
};
