#pragma once
// How signal values become the signed integer samples of a WAV file: 16 bit (encoding
// code 1) or 24 bit (any other code), the full scale mapping to the largest sample.
// Made once per export, then only read.

#include <cstdint>

class WavSampleFormat {
 public:
  static constexpr std::int32_t kEncoding16 = 1;
  // The millivolts of a board's 24-bit sample at full scale.
  static constexpr double kRecordFullScale = 13800.0;

  WavSampleFormat(double fullScale, std::int32_t encoding);
  // Raw board samples in millivolts.
  static WavSampleFormat ForRecord(std::int32_t encoding) { return WavSampleFormat(kRecordFullScale, encoding); }

  // value / step rounded half away from zero, limited to the sample range; reaching a
  // limit (the largest sample included) sets the clip flag, which is never cleared here.
  // Writes 2 or 3 bytes little-endian at out.
  void Encode(double value, unsigned char* out, bool& clipped) const;
  // The same for a value already divided by the step (the callers that fold the step
  // into their own factors).
  void EncodeSteps(double q, unsigned char* out, bool& clipped) const;
  // The sample alone, as Encode writes it.
  std::int32_t ToSample(double value, bool& clipped) const { return StepsToSample(value / step_, clipped); }
  std::int32_t StepsToSample(double q, bool& clipped) const;

  int GetBitsPerSample() const { return bytesPerSample_ * 8; }
  int GetBytesPerSample() const { return bytesPerSample_; }
  std::int32_t GetMaxValue() const { return maxValue_; }
  std::int32_t GetMinValue() const { return minValue_; }
  double GetFullScale() const { return fullScale_; }
  double GetStep() const { return step_; }

 private:
  double fullScale_;
  std::int32_t maxValue_;
  std::int32_t minValue_;
  double step_;
  int bytesPerSample_;
};
