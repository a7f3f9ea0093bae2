#pragma once
// Helpers of the balancer tests: jobs built through the operations the balancing screens
// call, vectors computed independently with std::complex, and little-endian byte
// builders for files written by hand.

#include <gtest/gtest.h>

#include <complex>
#include <cstdint>
#include <cstring>
#include <string>

#include "core/values/ValueFunctions.h"
#include "projects/ProjectBalancer.h"

namespace balancer_test {

using Complex = std::complex<double>;

constexpr double kPi = 3.14159265358979323846;
constexpr double kRpm25Hz = 1500.0;  // 25 Hz in the default speed unit

inline Complex Polar(double magnitude, double degrees) { return std::polar(magnitude, degrees * kPi / 180.0); }
inline double Degrees(const Complex& z) { return std::atan2(z.imag(), z.real()) * 180.0 / kPi; }

// The settings every calculation test starts from: mm/s RMS shown, speeds in RPM, masses
// in g, nothing kept mounted.
inline BalancerSettings TestSettings(std::uint32_t mode) {
  BalancerSettings settings;
  settings.mode = mode;
  settings.amplitudeMode = 3;
  return settings;
}

inline FILETIME Stamp(std::uint32_t low) {
  FILETIME time{};
  time.dwLowDateTime = low;
  time.dwHighDateTime = 0x01D00000u;
  return time;
}

// A measured vector (mm/s RMS, degrees) at 25 Hz.
struct Measured {
  double amplitude;
  double phase;
  Complex z() const { return Polar(amplitude, phase); }
};

inline bool Store(m7100::ProjectBalancer& job, int run, int sensor, const Measured& v, double rpm = kRpm25Hz) {
  return job.StoreRunVector(run, sensor, Stamp(static_cast<std::uint32_t>(run * 10 + sensor)), 0, v.amplitude, v.phase,
                            rpm);
}

// One plane: initial run, trial run with 10 g at 0 degrees, two correction runs.
inline const Measured kOneInitial{4.0, 30.0};
inline const Measured kOneTrial{6.5, 75.0};
inline const Measured kOneCorrections[2] = {{1.2, 140.0}, {0.5, -20.0}};
constexpr double kOneTrialGrams = 10.0;

inline void MakeOnePlaneJob(m7100::ProjectBalancer& job) {
  job.settings = TestSettings(4);
  job.ResizeChannelTable(1);
  ASSERT_TRUE(job.AppendRun());
  ASSERT_TRUE(Store(job, 0, 0, kOneInitial));
  job.SetTrialWeight(0, kOneTrialGrams, 0.0);
  ASSERT_TRUE(Store(job, 1, 0, kOneTrial));
  ASSERT_TRUE(Store(job, 2, 0, kOneCorrections[0]));
  ASSERT_TRUE(Store(job, 3, 0, kOneCorrections[1]));
}

// Two planes: V[run][sensor] for the initial run, the two trial runs and two correction
// runs; trial weights 10 g at 0 degrees and 12 g at 90 degrees.
inline const Measured kTwo[5][2] = {
    {{4.0, 30.0}, {3.0, -60.0}}, {{7.0, 70.0}, {4.0, -10.0}}, {{5.5, 10.0}, {7.5, 20.0}},
    {{1.0, 100.0}, {0.8, -150.0}}, {{0.4, 10.0}, {0.3, 45.0}}};
inline const double kTwoTrialGrams[2] = {10.0, 12.0};
inline const double kTwoTrialAngles[2] = {0.0, 90.0};

// Stores runs 0 .. runs - 1 of kTwo (the trial weights after the initial run).
inline void MakeTwoPlaneJob(m7100::ProjectBalancer& job, int runs = 5) {
  job.settings = TestSettings(2);
  job.ResizeChannelTable(2);
  ASSERT_TRUE(job.AppendRun());
  for (int run = 0; run < runs; ++run) {
    if (run == 1) {
      for (int plane = 0; plane < 2; ++plane) job.SetTrialWeight(plane, kTwoTrialGrams[plane], kTwoTrialAngles[plane]);
    }
    for (int sensor = 0; sensor < 2; ++sensor) ASSERT_TRUE(Store(job, run, sensor, kTwo[run][sensor]));
  }
}

// Little-endian bytes of a file written by hand.
class Bytes {
 public:
  Bytes& U8(std::uint8_t v) {
    data_.push_back(static_cast<char>(v));
    return *this;
  }
  Bytes& U32(std::uint32_t v) {
    for (int i = 0; i < 4; ++i) U8(static_cast<std::uint8_t>(v >> (8 * i)));
    return *this;
  }
  Bytes& I32(std::int32_t v) { return U32(static_cast<std::uint32_t>(v)); }
  Bytes& U64(std::uint64_t v) {
    for (int i = 0; i < 8; ++i) U8(static_cast<std::uint8_t>(v >> (8 * i)));
    return *this;
  }
  Bytes& F64(double v) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &v, 8);
    return U64(bits);
  }
  Bytes& F32(float v) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &v, 4);
    return U32(bits);
  }
  Bytes& Zeros(std::size_t n) {
    data_.append(n, '\0');
    return *this;
  }
  // A unit chunk: length 36, id, prefix, 20 name bytes, code page.
  Bytes& Unit(std::uint32_t id, std::uint32_t prefix) { return U32(36).U32(id).U32(prefix).Zeros(20).U32(0); }
  Bytes& Append(const std::string& more) {
    data_ += more;
    return *this;
  }
  // Puts a number at a byte offset already written.
  Bytes& PutU32(std::size_t offset, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) data_[offset + i] = static_cast<char>(v >> (8 * i));
    return *this;
  }
  Bytes& PutU8(std::size_t offset, std::uint8_t v) {
    data_[offset] = static_cast<char>(v);
    return *this;
  }
  const std::string& str() const { return data_; }
  std::size_t size() const { return data_.size(); }

 private:
  std::string data_;
};

inline std::uint32_t U32At(const std::string& bytes, std::size_t offset) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(bytes[offset + i]);
  return v;
}

inline double F64At(const std::string& bytes, std::size_t offset) {
  std::uint64_t bits = 0;
  for (int i = 7; i >= 0; --i) bits = bits << 8 | static_cast<unsigned char>(bytes[offset + i]);
  double v = 0.0;
  std::memcpy(&v, &bits, 8);
  return v;
}

}  // namespace balancer_test
