/*
 * Works in place on one byte block that serves as input and output. KovanSetLimitsAndBars needs
 * the measured values and the four shares already stored, since it turns them into bars against
 * the limits it writes. KovanSplitEnergies computes four shares but does not store them;
 * KovanSharePercents reads the stored ones back from the block.
 */
#include "analysis/limits/KovanEvaluation.h"

#include <bit>
#include <cstdint>

#include "analysis/limits/SpeedLimit.h"

namespace {

constexpr std::size_t kAccelerationValue = 0;
constexpr std::size_t kVelocityValue = 8;
constexpr std::size_t kBars = 16;
constexpr std::size_t kVelocityLimit = 22;
constexpr std::size_t kAccelerationLimit = 30;
constexpr std::size_t kShares[4] = {38, 46, 54, 62};

// The limit itself sits at a third of the bar. With a limit of 2.5, a value of 3.75 gives 3.75 /
// 7.5 * 255 = 127.5, cut to 127.
BYTE BarLevel(double value, double limit) {
  const double level = value / (3.0 * limit) * 255.0;
  if (level > 255.0) return 255;
  // NaN and negative levels have no bar.
  return level >= 0.0 ? static_cast<BYTE>(level) : 0;
}

}  // namespace

double KovanReadDouble(std::span<const BYTE> record, std::size_t at) {
  std::uint64_t bits = 0;
  // Shifting byte by byte does not depend on the host's byte order and needs no alignment at the
  // position.
  for (std::size_t i = 0; i < 8; ++i) bits |= static_cast<std::uint64_t>(record[at + i]) << (8 * i);
  return std::bit_cast<double>(bits);
}

void KovanWriteDouble(std::span<BYTE> record, std::size_t at, double x) {
  const auto bits = std::bit_cast<std::uint64_t>(x);
  for (std::size_t i = 0; i < 8; ++i) record[at + i] = static_cast<BYTE>(bits >> (8 * i));
}

void KovanSetLimitsAndBars(std::span<BYTE> record, double rpm, double coefVelocity, double coefAcceleration) {
  if (record.size() < kKovanEvaluatedBytes) return;
  const double l0 = BrenkLimitAtSpeed(rpm, kSpeedLimitVelocityCurve, coefVelocity);
  const double l1 = BrenkLimitAtSpeed(rpm, kSpeedLimitAccelerationCurve, coefAcceleration);
  KovanWriteDouble(record, kVelocityLimit, l0);
  KovanWriteDouble(record, kAccelerationLimit, l1);
  const std::span<const BYTE> in = record;
  record[kBars + 0] = BarLevel(KovanReadDouble(in, kVelocityValue), l0);
  record[kBars + 1] = BarLevel(KovanReadDouble(in, kAccelerationValue), l1);
  record[kBars + 2] = BarLevel(KovanReadDouble(in, kShares[0]), l0);
  // Shares 2 and 3 go to bars 4 and 3: the order of the bars on the screen.
  record[kBars + 4] = BarLevel(KovanReadDouble(in, kShares[1]), l0);
  record[kBars + 3] = BarLevel(KovanReadDouble(in, kShares[2]), l0);
  record[kBars + 5] = BarLevel(KovanReadDouble(in, kShares[3]), l0);
}

void KovanSplitEnergies(double e1, double e2, double eH, double total, double& share1, double& share2,
                        double& share3, double& share4) {
  const double s = e2 + eH;
  // The shares overlap and need not add up to total: e1 = 9, e2 = 5, eH = 0 and total = 15 pass
  // none of the three tests and give 9, 5, 14 and 1.
  const double t = e1 + e2 + eH;
  const bool c1 = e1 * 0.4444444444444444 >= e2;
  const bool c2 = e1 / 9.0 > s;
  const bool c3 = e2 > e1;
  if (c1 && c2) {
    share1 = t;
  } else if (!c3 && (c1 || !c2)) {
    share1 = e1;
  } else if (c2 && !c1 && !c3) {
    share1 = e1 - s / 9.0;
  } else {
    share1 = 0.0;
  }
  if (share1 < 0.0) share1 = 0.0;
  share2 = c3 ? t : (!c1 ? s : 0.0);
  share3 = !c2 && !c3 ? t : 0.0;
  share4 = total - t;
  if (share4 < 0.0) share4 = 0.0;
}

void KovanSharePercents(std::span<const BYTE> record, double& p1, double& p2, double& p3, double& p4) {
  p1 = p2 = p3 = p4 = 0.0;
  if (record.size() < kKovanEvaluatedBytes) return;
  const double shares[4] = {KovanReadDouble(record, kShares[0]), KovanReadDouble(record, kShares[1]),
                            KovanReadDouble(record, kShares[2]), KovanReadDouble(record, kShares[3])};
  const double sum = shares[0] + shares[1] + shares[2] + shares[3];
  // Without energy there is nothing to share out.
  if (sum == 0.0) return;
  p1 = shares[0] * 100.0 / sum;
  p2 = shares[1] * 100.0 / sum;
  p3 = shares[2] * 100.0 / sum;
  // The remainder rather than its own quotient, so the four add up to 100; a rounding residue
  // below 0 is cut off.
  p4 = 100.0 - (p1 + p2 + p3);
  if (p4 < 0.0) p4 = 0.0;
}
