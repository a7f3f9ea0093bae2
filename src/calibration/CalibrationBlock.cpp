/*
 * Keeps calibration values as big-endian fields in a fixed block of bytes and moves the block
 * whole to and from the flash. A change starts from a block that was read, so that the other bytes
 * survive; WriteCalibrationConstants then seals, writes and verifies it. CalibrationConstant and
 * DcOffsetSteps compute field values and leave their output alone when they return false.
 */
#include "calibration/CalibrationBlock.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "boards/SignalSourceHw.h"
#include "core/values/FrameChecksum.h"

float CalibrationBlock::GetFloat(int at) const {
  std::uint32_t u = 0;
  // The first byte is the most significant: 3F 80 00 00 gives 1.0. Going byte by byte also allows
  // unaligned offsets such as 75.
  for (int i = 0; i < 4; ++i) u = (u << 8) | bytes_[static_cast<std::size_t>(at + i)];
  float value = 0.0f;
  std::memcpy(&value, &u, sizeof value);
  return value;
}

void CalibrationBlock::SetFloat(int at, float value) {
  std::uint32_t u = 0;
  std::memcpy(&u, &value, sizeof u);
  for (int i = 0; i < 4; ++i) bytes_[static_cast<std::size_t>(at + i)] = static_cast<BYTE>(u >> (24 - 8 * i));
}

std::int16_t CalibrationBlock::GetDcOffset(int input) const {
  const std::size_t at = static_cast<std::size_t>(kDcOffsetAt + 2 * input);
  return static_cast<std::int16_t>(static_cast<std::uint16_t>((bytes_[at] << 8) | bytes_[at + 1]));
}

void CalibrationBlock::SetDcOffset(int input, std::int16_t steps) {
  const std::size_t at = static_cast<std::size_t>(kDcOffsetAt + 2 * input);
  const auto u = static_cast<std::uint16_t>(steps);
  bytes_[at] = static_cast<BYTE>(u >> 8);
  bytes_[at + 1] = static_cast<BYTE>(u);
}

// Must follow the last field change, as the sum covers the bytes before its own.
void CalibrationBlock::Seal() { bytes_[kChecksumAt] = XorChecksum(bytes_.data(), kChecksumAt); }

FlashResult ReadCalibrationBlock(CalibrationBlock& block) {
  SignalSourceHw source;
  // A local block takes the data, so a failed read leaves the caller's block unchanged.
  CalibrationBlock read;
  if (!source.ReadFlash(read.Data())) return FlashResult::kReadFailed;
  block = read;
  return FlashResult::kOk;
}

FlashResult WriteCalibrationBlock(const CalibrationBlock& block) {
  SignalSourceHw source;
  return source.WriteFlash(block.Data()) ? FlashResult::kOk : FlashResult::kWriteFailed;
}

FlashResult WriteCalibrationConstants(const CalibrationBlock& block) {
  CalibrationBlock sealed = block;
  sealed.Seal();
  if (WriteCalibrationBlock(sealed) != FlashResult::kOk) return FlashResult::kWriteFailed;
  CalibrationBlock back;
  if (ReadCalibrationBlock(back) != FlashResult::kOk) return FlashResult::kReadFailed;
  // The comparison uses the sealed copy, because the caller's block keeps its old checksum byte.
  return back == sealed ? FlashResult::kOk : FlashResult::kVerifyFailed;
}

bool CalibrationConstant(double reference, double measured, float& constant) {
  // An infinite measured value would give a constant of 0, which passes the finite test below.
  if (!std::isfinite(measured)) return false;
  const auto value = static_cast<float>(reference / measured);
  if (!std::isfinite(value)) return false;
  constant = value;
  return true;
}

bool DcOffsetSteps(double volts, std::int16_t& steps) {
  // Truncates toward zero: 1 V is 1359.67 steps and gives 1359. The range is checked before the
  // cast, which is undefined for values that do not fit.
  const double count = std::trunc(volts * 1000.0 / CalibrationBlock::kDcStepMv);
  if (!std::isfinite(count) || count < std::numeric_limits<std::int16_t>::min() ||
      count > std::numeric_limits<std::int16_t>::max())
    return false;
  steps = static_cast<std::int16_t>(count);
  return true;
}
