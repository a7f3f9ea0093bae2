#pragma once
// Responses of biquad cascades and FIR tables computed independently of the filters, and the folder of the
// committed coefficient files.

#include <cmath>
#include <complex>
#include <fstream>
#include <string>
#include <vector>

namespace pm::test {

constexpr double kPi = 3.141592653589793;

inline std::wstring CommittedCoefFolder() {
  const std::string dir = PM_COEF_DIR;
  return std::wstring(dir.begin(), dir.end());
}

inline double Db(double gain) { return 20.0 * std::log10(gain); }

// H(e^jw) of sections b0 b1 b2 a0 a1 a2.
inline std::complex<double> CascadeResponse(const double* taps, int sections, double f, double fs) {
  const std::complex<double> z1 = std::polar(1.0, -2.0 * kPi * f / fs);
  const std::complex<double> z2 = z1 * z1;
  std::complex<double> h = 1.0;
  for (int s = 0; s < sections; ++s) {
    const double* t = taps + 6 * s;
    h *= (t[0] + t[1] * z1 + t[2] * z2) / (t[3] + t[4] * z1 + t[5] * z2);
  }
  return h;
}

inline std::complex<double> FirResponse(const double* taps, int count, double f, double fs) {
  std::complex<double> h = 0.0;
  for (int k = 0; k < count; ++k) h += taps[k] * std::polar(1.0, -2.0 * kPi * f / fs * k);
  return h;
}

// The cut-offs of a coefficient file (every ninth significant line from the first).
inline std::vector<float> TabledFrequencies(const std::wstring& path) {
  std::ifstream in(std::string(path.begin(), path.end()));
  std::vector<float> frequencies;
  std::string line;
  int k = 0;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == ' ' || line[0] == '\t' || line[0] == '\r') continue;
    if (k++ % 9 == 0) frequencies.push_back(std::stof(line));
  }
  return frequencies;
}

// A sine block generator that carries its phase on from block to block.
struct SineSource {
  double amplitude = 1.0;
  double frequency = 1000.0;
  double rate = 65536.0;
  double phase = 0.0;
  long long n = 0;
  void Fill(double* block, int length) {
    for (int i = 0; i < length; ++i, ++n) block[i] = amplitude * std::sin(2.0 * kPi * frequency * n / rate + phase);
  }
};

}  // namespace pm::test
