#pragma once
// The one status message of a balancing measurement: the status words of its data
// buffers ORed together, with the channels that reported an ICP sensor error or an
// overload, turned into the most important message.

#include <cstdint>
#include <vector>

#include "platform/base/CString.h"

class MeasStatusCollector {
 public:
  // The channel (from 0) is listed whichever channel position's bit is set in the word.
  void Add(std::int32_t status, std::uint8_t channel);
  // Stream error, end of record, ICP error with its channels, overload with its
  // channels, low speed, high speed, unstable line frequency, unstable amplitude,
  // unstable phase, unstable speed, line-frequency error: the first that holds; else
  // an empty text.
  CString FormatText() const;

  std::int32_t flags = 0;
  std::vector<std::uint8_t> icpErrorChannels;
  std::vector<std::uint8_t> overloadChannels;
};
