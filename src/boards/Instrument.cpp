#include "boards/Instrument.h"

#include <cstring>

#include <algorithm>

#include "core/log/Logger.h"
#include "settings/InstrumentGlobals.h"
#include "platform/base/TextCodec.h"

namespace {

// Brands 2 and 3 are the editions sold under a partner's name.
constexpr const char* kBrandNames[Instrument::kBrandCount] = {"None", "Brenk", "Brand2", "Brand3", "BrenkEx"};

}  // namespace

const char* Instrument::GetBrandName() const { return kBrandNames[brand_ < kBrandCount ? brand_ : 0]; }

CString Instrument::GetBrandText() {
  const std::uint8_t brand = GetInstrument().brand_;
  if (brand == 0 || brand >= kBrandCount) return CString();
  return CString(pm::Utf8ToWide(kBrandNames[brand]));
}

void Instrument::SetBrandIndex(int b) {
  if (b == brand_ || b < 0 || b >= kBrandCount) return;
  brand_ = static_cast<std::uint8_t>(b);
  MainLog.WriteLog(0, L"Instruemnt: brand: %hs", kBrandNames[brand_]);
}

void Instrument::SetBrandByName(const char* name) {
  int found = 0;
  for (int i = 0; name && i < kBrandCount; ++i) {
    if (std::strcmp(name, kBrandNames[i]) == 0) found = i;
  }
  SetBrandIndex(found);
}

void Instrument::SetBoardCounts(int boards, int boardRecords) {
  boards_ = std::max(boards, 1);
  boardRecords_ = std::max(boardRecords, boards_);
  FitTables();
}

int Instrument::MultiplexedBoards() const {
  return GetInstrumentGlobals().dcAndTachoMultiplexed ? boardRecords_ : boards_;
}

void Instrument::FitTables() {
  const auto ac = static_cast<std::size_t>(GetAcChannelCount());
  acSensors.resize(ac);
  channelOptions.resize(ac);
  bearings.resize(ac);
  // Tables of the largest count: the multiplexer option may change after a load.
  dcSensors.resize(static_cast<std::size_t>(boardRecords_ * kDcChannelsPerBoard));
  tachoSensors.resize(static_cast<std::size_t>(boardRecords_));
  measSettings.resize(static_cast<std::size_t>(boards_));
}

namespace {

template <class T, class Same>
void AddRecent(std::vector<T>& list, const T& value, std::size_t limit, Same same) {
  const auto it = std::find_if(list.begin(), list.end(), [&](const T& v) { return same(v, value); });
  if (it != list.end()) {
    list.erase(it);
  } else if (list.size() >= limit) {
    list.erase(list.begin());
  }
  list.push_back(value);
}

}  // namespace

void Instrument::AddRecentBearing(const BearingEntry& entry) {
  AddRecent(recentBearings, entry, kMaxRecentBearings,
            [](const BearingEntry& a, const BearingEntry& b) { return a == b; });
}

void Instrument::AddPhaseShiftFrequency(double frequency) {
  AddRecent(phaseShiftFrequencies, frequency, kMaxPhaseShiftFrequencies, [](double a, double b) { return a == b; });
}

Instrument& GetInstrument() {
  static Instrument instrument;
  return instrument;
}
