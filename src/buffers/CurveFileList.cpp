/*
 * Expands a text table of limits into two dense arrays, one entry per curve point, and compares
 * measured values with them. LoadCurrent sends the selected path through LoadFile to ParseTable,
 * which writes the limits straight into the caller's signal set, and notes in loaded_ whether that
 * worked. CheckInside relies on that flag, so LoadCurrent has to succeed first.
 */
#include "buffers/CurveFileList.h"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <sstream>
#include <utility>

#include "core/io/LineReader.h"
#include "core/io/TextStreams.h"
#include "core/log/Ret.h"
#include "core/text/FileTexts.h"
#include "core/values/ValueFunctions.h"
#include "datamodel/signals/SignalSet.h"

namespace {

constexpr int kLowerChannel = 1;
constexpr int kUpperChannel = 2;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

// The number at the start of a field (blanks before it skipped); false when the field does
// not start with a finite number.
bool ParseField(const char* begin, const char* end, double& value) {
  while (begin < end && IsBlank(*begin)) ++begin;
  // std::from_chars takes a minus sign but no plus sign, so "+1.5" would be refused without this
  // step.
  if (begin < end && *begin == '+') ++begin;
  const auto [stop, error] = std::from_chars(begin, end, value);
  // from_chars also accepts "inf" and "nan"; the finite test keeps them out of the index
  // arithmetic.
  return error == std::errc() && stop != begin && std::isfinite(value);
}

// x, low and high of a data line (with its ';' appended).
bool ParseLine(const std::string& line, double fields[3]) {
  std::size_t start = 0;
  for (int f = 0; f < 3; ++f) {
    // Each of the three numbers needs a ';' behind it; text after the third one is not looked at.
    const std::size_t semicolon = line.find(';', start);
    if (semicolon == std::string::npos) return false;
    if (!ParseField(line.data() + start, line.data() + semicolon, fields[f])) return false;
    start = semicolon + 1;
  }
  return true;
}

}  // namespace

CurveFileList::CurveFileList(std::vector<std::wstring> paths, m7100::SignalSet* signals, double step, int pointCount)
    : paths_(std::move(paths)), signals_(signals), step_(step), pointCount_(std::max(0, pointCount)) {}

std::wstring CurveFileList::GetCurrentPath() const { return current_ < paths_.size() ? paths_[current_] : std::wstring(); }

// With an empty list the index goes to 1 and straight back to 0. The limits in the signal set stay
// those of the last load until LoadCurrent runs.
void CurveFileList::Next() {
  ++current_;
  if (current_ >= paths_.size()) current_ = 0;
}

int CurveFileList::LoadFile(const std::wstring& path) {
  std::string bytes;
  const int read = ReadWholeFile(path, bytes);
  if (read != m7100::Ret::NoError) return read;
  std::istringstream stream(std::move(bytes));
  return ParseTable(stream);
}

int CurveFileList::LoadCurrent() {
  const int result = LoadFile(GetCurrentPath());
  loaded_ = result == m7100::Ret::NoError;
  return result;
}

int CurveFileList::ParseTable(std::istream& stream) {
  errorLine_ = 0;
  // Written as !(step_ > 0.0) so that NaN fails too.
  if (!signals_ || !(step_ > 0.0) || !std::isfinite(step_)) return m7100::Ret::BadArg;
  std::vector<double>& low = signals_->EditValues(kLowerChannel);
  std::vector<double>& high = signals_->EditValues(kUpperChannel);
  low.clear();
  high.clear();
  // These limits leave the points before the first data line unbounded.
  double previousLow = -DBL_MAX, previousHigh = DBL_MAX;
  double previousIndex = -1.0;

  LineReader reader(stream);
  if (!reader.Next()) return stream.bad() ? m7100::Ret::Read : m7100::Ret::NoData;
  while (reader.Next()) {
    double fields[3];
    if (!ParseLine(reader.Line(), fields)) {
      errorLine_ = static_cast<std::uint32_t>(reader.LineCount());
      return m7100::Ret::CompatibilityError;
    }
    // Takes the nearest point and drops the sign. With step 0.5 and 6 points, lines at 1.0 and 2.0
    // give indexes 2 and 4: points 0 and 1 are unbounded, point 3 repeats point 2, and point 5 is
    // unbounded unless a further line, say at 3.0, carries the limits of point 4 on.
    const double index = std::round(std::fabs(fields[0]) / step_);
    if (index <= previousIndex) {
      errorLine_ = static_cast<std::uint32_t>(reader.LineCount());
      return m7100::Ret::CompatibilityError;
    }
    // A point beyond the curve ends the band: the previous limits run to the end of the
    // curve and the rest of the file is not needed.
    if (index >= pointCount_) {
      low.resize(static_cast<std::size_t>(pointCount_), previousLow);
      high.resize(static_cast<std::size_t>(pointCount_), previousHigh);
      break;
    }
    const std::size_t i = static_cast<std::size_t>(index);
    low.resize(i, previousLow);
    high.resize(i, previousHigh);
    low.push_back(fields[1]);
    high.push_back(fields[2]);
    previousLow = fields[1];
    previousHigh = fields[2];
    previousIndex = index;
  }
  low.resize(static_cast<std::size_t>(pointCount_), -DBL_MAX);
  high.resize(static_cast<std::size_t>(pointCount_), DBL_MAX);
  // A read error ends the loop just as the end of the file does; the stream state tells them
  // apart.
  return stream.bad() ? m7100::Ret::Read : m7100::Ret::NoError;
}

bool CurveFileList::CheckInside(std::vector<bool>& bits) const {
  // On this return bits stays as the caller passed it.
  if (!loaded_ || !signals_) return true;
  signals_->Update(0);
  const std::vector<double>& values = signals_->GetValueVector(0);
  const std::vector<double>& low = signals_->GetValueVector(kLowerChannel);
  const std::vector<double>& high = signals_->GetValueVector(kUpperChannel);
  bits.assign(low.size(), true);
  const std::size_t n = std::min({low.size(), high.size(), values.size()});
  bool inside = true;
  for (std::size_t i = 0; i < n; ++i) {
    const double v = values[i];
    if (m7100::IsUndefined(v) || std::isnan(v)) continue;
    if (!(low[i] <= v && v <= high[i])) {
      bits[i] = false;
      inside = false;
    }
  }
  return inside;
}
