#pragma once
// Rules about a channel's settings block (its bearing and the channel's options).

struct Bearing;

namespace ChannelSettings {

// Whether a channel's edited bearing goes into the recently used bearings: not when all
// eight numbers (geometry and the four frequency factors) are exactly 0 (a NaN counts as
// non-zero), else only for a bearing chosen from the bearing list.
bool IsRecentCandidate(const Bearing& bearing);

}  // namespace ChannelSettings
