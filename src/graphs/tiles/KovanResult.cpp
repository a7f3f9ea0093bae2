#include "graphs/tiles/KovanResult.h"

#include <bit>
#include <cmath>
#include <span>

#include "analysis/limits/KovanEvaluation.h"
#include "buffers/values/DataBufferKovan.h"
#include "datamodel/records/MeasHeader.h"
#include "core/values/ValueFunctions.h"
#include "settings/texts/TextsModules.h"
#include "texts/EnumTexts.h"
#include "texts/UnitTexts.h"
#include "texts/ValueFormatters.h"

namespace {

// Byte positions in the result block.
constexpr std::size_t kFirstValue = 0;
constexpr std::size_t kSecondValue = 8;
constexpr std::size_t kConditions = 16;  // machine, bearing, unbalance, looseness, misalignment, other
constexpr std::size_t kEnergies[4] = {38, 46, 54, 62};  // unbalance, misalignment, looseness, other
constexpr std::size_t kBaseEnergy = 70;

constexpr int kOkUpTo = 84;
constexpr int kFaultFrom = 86;
constexpr int kDangerFrom = 170;

bool IsNumber(double x) { return std::isfinite(x) && !m7100::IsUndefined(x); }

}  // namespace

// The device loop writes the result block and the header under the buffer's lock: every
// read of them holds it too (the lock is recursive, so a caller may already hold it).
class KovanResultHold {
 public:
  explicit KovanResultHold(m7100::DataBufferKovan* buffer) : buffer_(buffer) {
    if (buffer_ != nullptr) buffer_->Lock();
  }
  ~KovanResultHold() {
    if (buffer_ != nullptr) buffer_->Unlock();
  }
  KovanResultHold(const KovanResultHold&) = delete;
  KovanResultHold& operator=(const KovanResultHold&) = delete;

 private:
  m7100::DataBufferKovan* buffer_;
};

void KovanResult::SetUnits(const m7100::Unit& first, const m7100::Unit& second) {
  // The velocity comes from an overall value measured in mm/s: converting it as ips would
  // show it 25.4 times too large.
  const m7100::Unit from[2] = {m7100::kUnitGAcc, m7100::kUnitMmPerS};
  const m7100::Unit to[2] = {first, second};
  for (int i = 0; i < 2; ++i) {
    double factor = 1.0, offset = 0.0;
    int order = 0;
    factors_[i] = m7100::GetUnitConversion(from[i], to[i], factor, offset, order) ? factor : 1.0;
    FormatValueUnitTo(unitTexts_[i], &to[i], nullptr, nullptr, false, false, false, nullptr);
  }
}

bool KovanResult::HasData() const { return buffer_ != nullptr && buffer_->HasData(); }

CString KovanResult::ValueText(double value, double factor, const CString& unit) const {
  const double v = value * factor;
  if (!HasData() || !IsNumber(v) || !(value > 0)) return L"-" + unit;
  CString text;
  text.Format(L"%s%s", FormatValueDefault(v), unit);
  return text;
}

CString KovanResult::GetFirstValueText() const {
  const KovanResultHold hold(buffer_);
  const double v = HasData() ? KovanReadDouble(buffer_->GetResultBlock(), kFirstValue) : 0.0;
  return ValueText(v, factors_[0], unitTexts_[0]);
}

CString KovanResult::GetSecondValueText() const {
  const KovanResultHold hold(buffer_);
  const double v = HasData() ? KovanReadDouble(buffer_->GetResultBlock(), kSecondValue) : 0.0;
  return ValueText(v, factors_[1], unitTexts_[1]);
}

int KovanResult::LevelOf(int byte) {
  if (byte <= 0) return 0;
  return std::min(kMaxLevel, 1 + 20 * byte / 255);
}

std::array<int, KovanResult::kLevelCount> KovanResult::GetLevels() const {
  const KovanResultHold hold(buffer_);
  std::array<int, kLevelCount> levels{};
  if (!HasData()) return levels;
  const auto& block = buffer_->GetResultBlock();
  // The bar order puts misalignment before looseness.
  constexpr std::size_t kOrder[kLevelCount] = {0, 1, 2, 4, 3, 5};
  for (int i = 0; i < kLevelCount; ++i) levels[static_cast<std::size_t>(i)] = LevelOf(block[kConditions + kOrder[i]]);
  return levels;
}

std::array<double, 4> KovanResult::GetValues() const {
  const KovanResultHold hold(buffer_);
  std::array<double, 4> shares{};
  if (!HasData()) return shares;
  const auto& block = buffer_->GetResultBlock();
  for (std::size_t e : kEnergies) {
    // An energy that is no number shares out nothing.
    if (!IsNumber(KovanReadDouble(block, e))) return shares;
  }
  KovanSharePercents(block, shares[0], shares[1], shares[2], shares[3]);
  for (double s : shares) {
    if (!std::isfinite(s)) return std::array<double, 4>{};
  }
  return shares;
}

CString KovanResult::GetSeverityText() const {
  const KovanResultHold hold(buffer_);
  if (!HasData()) return CString();
  const auto& block = buffer_->GetResultBlock();
  // A channel without signal gives a record whose condition bytes are 0: that is no good
  // condition but no measurement, and gets no verdict.
  for (const std::size_t at : {kFirstValue, kSecondValue}) {
    const double value = KovanReadDouble(block, at);
    if (!IsNumber(value) || !(value > 0.0)) return CString();
  }
  const int machine = block[kConditions];
  const int bearing = block[kConditions + 1];
  const TextsKovan& t = g_TextsKovan;
  CString text;
  if (machine <= kOkUpTo && bearing <= kOkUpTo) {
    text = t.ConditionOk;
  } else if (machine >= kDangerFrom || bearing >= kDangerFrom) {
    text = t.ConditionDanger;
  } else {
    text = t.ConditionWarning;
  }
  if (machine >= kFaultFrom) {
    const auto energy = [&](std::size_t at) {
      const double v = KovanReadDouble(block, at);
      return IsNumber(v) ? v : 0.0;
    };
    const double base = energy(kBaseEnergy);
    const double unbalance = energy(kEnergies[0]);
    const double misalignment = energy(kEnergies[1]);
    const double looseness = energy(kEnergies[2]);
    const double other = energy(kEnergies[3]);
    const CString* fault = nullptr;
    if (other > base && other > unbalance && other > misalignment && other > looseness) {
      fault = &t.Other;
    } else if (looseness > base && looseness > unbalance && looseness > misalignment) {
      fault = &t.Looseness;
    } else if (misalignment > base && misalignment > unbalance) {
      fault = &t.Misalignment;
    } else if (unbalance > base) {
      fault = &t.Unbalance;
    }
    if (fault != nullptr) text += L"\n" + *fault;
  }
  if (bearing >= kFaultFrom) text += L"\n" + t.BearingFailure;
  return text;
}

// The velocity overall value's ISO evaluation travels in the header: the zone at 32, the
// boundary it exceeds (float, in mm/s) at 36 and the channel's machine class byte at 40.
CString KovanResult::GetLimitText() const {
  const KovanResultHold hold(buffer_);
  if (!HasData()) return CString();
  const double limit = std::bit_cast<float>(buffer_->GetHeader().proc36) * factors_[1];
  if (!IsNumber(limit)) return CString();
  return FormatOverValue(limit, unitTexts_[1]);
}

CString KovanResult::GetName() const {
  const KovanResultHold hold(buffer_);
  if (!HasData()) return CString();
  const BYTE machineClass = buffer_->GetHeader().proc40;
  return FormatIsoMachineClass(&machineClass);
}

int KovanResult::GetStateCode() const {
  const KovanResultHold hold(buffer_);
  if (!HasData()) return 0;
  const std::uint32_t zone = buffer_->GetHeader().proc32;
  return zone <= 4 ? static_cast<int>(zone) : 0;
}

double KovanResult::GetIndexValue() const {
  const KovanResultHold hold(buffer_);
  if (!HasData()) return 0.0;
  const double speed = buffer_->GetHeader().speed;
  return IsNumber(speed) ? speed : 0.0;
}
