#pragma once
// A demonstration profile: points of (time in ms, first value, second value) read from a
// text, one point a line (fields separated by white space, text after the third number
// ignored, a carriage return before the line feed ignored, an empty last line after the
// final line feed ignored). Next, called once per sample, ramps both values linearly
// from point to point, each point reached in its time, and after the last point goes back
// to the first, for ever; a point of time 0 is jumped to at once. The demonstration source
// reads the first value as a frequency in Hz and the second as an RMS amplitude.

#include <cstdint>
#include <iosfwd>
#include <vector>

class DemoProfile {
 public:
  // Reads the whole stream at the rate (Next calls per second). Throws std::runtime_error
  // "error reading line " and the 1-based line number for a line that does not start with
  // an integer time that is not negative and two numbers, and for a failing stream.
  DemoProfile(std::int32_t rate, std::istream& in);

  // The two current values (first, second).
  const double* Next();

 private:
  struct Point {
    std::int32_t time = 0;  // ms
    double first = 0.0;
    double second = 0.0;
  };

  void ReadPoints(std::istream& in);
  // Calls that the ramp to the point lasts; 0 for a rate of 0 or below.
  std::int64_t StepsOf(const Point& point) const;
  // From the values reached to the current point over its steps; with no steps the values
  // are held.
  void StartRamp();

  std::vector<Point> points_;
  std::int32_t rate_ = 0;
  std::size_t current_ = 0;
  std::int64_t count_ = 0;
  std::int64_t steps_ = 0;
  double startSecond_ = 0.0;
  double startFirst_ = 0.0;
  double slopeSecond_ = 0.0;
  double slopeFirst_ = 0.0;
  double values_[2] = {0.0, 0.0};
};
