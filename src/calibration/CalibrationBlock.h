#pragma once
// The calibration block of the first board's flash: 528 bytes read and written whole.
// The fields the service pages change (numbers big-endian, floats IEEE single):
//   10  4 x float  AC constants of inputs 1 to 4 (neutral 1.0)
//   50  4 x float  DC constants of inputs 1 to 4 (neutral 1.0)
//   66  4 x int16  DC offsets in steps of 24100 / 32768 mV (neutral 0)
//   75  float      battery constant (neutral 1.0)
//   527            XOR of bytes 0 to 526, set when the block is written
// Every other byte is carried as it was read.

#include <array>
#include <cstdint>

#include "platform/base/WinTypes.h"

class CalibrationBlock {
 public:
  static constexpr int kBytes = 528;
  static constexpr int kInputs = 4;
  static constexpr int kAcAt = 10;
  static constexpr int kDcAt = 50;
  static constexpr int kDcOffsetAt = 66;
  static constexpr int kBatteryAt = 75;
  static constexpr int kChecksumAt = 527;
  static constexpr double kDcStepMv = 24100.0 / 32768.0;

  float GetAc(int input) const { return GetFloat(kAcAt + 4 * input); }
  void SetAc(int input, float value) { SetFloat(kAcAt + 4 * input, value); }
  float GetDc(int input) const { return GetFloat(kDcAt + 4 * input); }
  void SetDc(int input, float value) { SetFloat(kDcAt + 4 * input, value); }
  std::int16_t GetDcOffset(int input) const;
  void SetDcOffset(int input, std::int16_t steps);
  float GetBattery() const { return GetFloat(kBatteryAt); }
  void SetBattery(float value) { SetFloat(kBatteryAt, value); }
  // Byte 527 = XOR of bytes 0 to 526.
  void Seal();

  BYTE* Data() { return bytes_.data(); }
  const BYTE* Data() const { return bytes_.data(); }
  bool operator==(const CalibrationBlock& other) const { return bytes_ == other.bytes_; }

 private:
  float GetFloat(int at) const;
  void SetFloat(int at, float value);

  std::array<BYTE, kBytes> bytes_{};
};

enum class FlashResult { kOk, kReadFailed, kWriteFailed, kVerifyFailed };

// Through a temporary hardware source of board 0.
FlashResult ReadCalibrationBlock(CalibrationBlock& block);
FlashResult WriteCalibrationBlock(const CalibrationBlock& block);
// Writes a sealed copy of the block, reads it back and compares all 528 bytes.
FlashResult WriteCalibrationConstants(const CalibrationBlock& block);

// The new constant reference / measured in single precision; false when it is no finite
// number or the measured value is none (a measured 0, NaN or infinity), so that nothing
// non-finite reaches the block.
bool CalibrationConstant(double reference, double measured, float& constant);
// The offset step count of a measured DC level in volts: the integer part of
// volts x 1000 / kDcStepMv; false when that is no finite number or leaves the signed
// 16-bit range, where the stored pattern would wrap.
bool DcOffsetSteps(double volts, std::int16_t& steps);
