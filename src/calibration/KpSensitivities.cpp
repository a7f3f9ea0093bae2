/*
 * Works out the factor and the number of integrations that turn sensor readings into the measured
 * unit. CheckUnits relates the two units, picks the sensitivity either from the sensor record or
 * from a file's table by frequency and amplitude, and combines both into factor. Failures are left
 * in errorText, which the caller has to check before using the factor.
 */
#include "calibration/KpSensitivities.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <sstream>
#include <string>

#include "calibration/CalibStatistics.h"
#include "core/io/StreamFile.h"
#include "core/text/ErrorTexts.h"
#include "core/text/TextConversion.h"

namespace {

// Each row gives the unit, its base unit, the multiplier to the base and the order: -1 for a
// velocity and -2 for a displacement, counted from acceleration.
const UnitRelationRow kUnitRows[] = {
    {L"V", L"V", 1.0, 0},
    {L"mV", L"V", 0.001, 0},
    {L"g", L"m/s2", 9.81, 0},
    {L"m/s2", L"m/s2", 1.0, 0},
    {L"mm/s", L"m/s2", 0.001, -1},
    {L"um", L"m/s2", 0.000001, -2},
    {L"\u00b5m", L"m/s2", 0.000001, -2},
    {L"in/s", L"m/s2", 0.0254, -1},
    {L"mil", L"m/s2", 0.0000254, -2},
    {L"???", L"???", 1.0, 0},
};

// A number, then everything up to and including the next ";".
bool ReadField(std::istringstream& in, double& value) {
  in >> value;
  // Text between the number and the ";" is skipped. Without a ";" the stream just reaches its end,
  // and reading the next number fails.
  in.ignore(std::numeric_limits<std::streamsize>::max(), ';');
  return !in.fail();
}

}  // namespace

bool FindUnitRow(const CString& unit, UnitRelationRow& row) {
  for (const UnitRelationRow& r : kUnitRows) {
    if (unit == r.unit) {
      row = r;
      return true;
    }
  }
  return false;
}

bool GetUnitRelation(const CString& a, const CString& b, double& ratio, int& order) {
  ratio = 1.0;
  order = 0;
  // Equal units match even when the table does not list them.
  if (a == b) return true;
  UnitRelationRow ra{}, rb{};
  if (!FindUnitRow(a, ra) || !FindUnitRow(b, rb) || CString(ra.base) != CString(rb.base)) return false;
  // From g to mm/s the ratio is 9.81 / 0.001 = 9810 and the order 0 - (-1) = 1, one integration.
  ratio = ra.factor / rb.factor;
  order = ra.order - rb.order;
  return true;
}

KpSensitivities::KpSensitivities(const KpSensor& sensor, const CString& measuredUnit, double f, double a) {
  CheckUnits(sensor, measuredUnit, f, a);
}

void KpSensitivities::CheckUnits(const KpSensor& sensor, const CString& measuredUnit, double f, double a) {
  errorText.Empty();
  if (!GetUnitRelation(sensor.unit, measuredUnit, factor, order)) {
    errorText = L"Error unit relation";
    return;
  }
  // Written as a negation so that a NaN also becomes 0.1.
  if (!(f >= 0.1)) f = 0.1;
  // The amplitude comes in the measured unit, while the table is keyed in the sensor's own unit.
  a /= factor;
  const double w = IntegrationFactor(order, f);
  frequency = tableFrequency = f;
  amplitude = tableAmplitude = a / w;
  sensitivity = sensor.sensitivity;
  fromTable = false;
  unit = sensor.unit;
  if (!sensor.file.IsEmpty()) {
    // A file already loaded under this name is not read again.
    if (sensor.file != fileName && !Load(sensor)) return;
    fileName = sensor.file;
    tableFrequency = NearestKey(table, frequency);
    const auto& row = table[tableFrequency];
    tableAmplitude = NearestKey(row, amplitude);
    sensitivity = row.at(tableAmplitude);
    fromTable = true;
  } else {
    fileName.Empty();
  }
  // A sensitivity of 0 (or one that is not a number) would make every value infinite.
  if (sensitivity == 0.0 || !std::isfinite(sensitivity)) {
    errorText.Format(L"Error sensitivity %g", sensitivity);
    return;
  }
  // With the ratio 9810 and a sensitivity of 100 the final factor is 98.1.
  factor = factor / sensitivity;
}

bool KpSensitivities::Load(const KpSensor& sensor) {
  table.clear();
  // Forgotten before loading, so that a failed load cannot leave a name that would pass for a
  // loaded table next time.
  fileName.Empty();
  m7100::StreamFile file;
  if (!file.OpenRead(sensor.file)) {
    errorText = CString(L"Error open sensitivities\n") + GetLastErrorText();
    return false;
  }
  const std::int64_t size = file.Size();
  std::string bytes(static_cast<std::size_t>(std::max<std::int64_t>(size, 0)), '\0');
  // An empty file skips the read and ends in the "Error no sensitivities" case below.
  if (size < 0 || (size > 0 && !file.Read(bytes.data(), static_cast<std::uint32_t>(size)))) {
    errorText = CString(L"Error read sensitivities\n") + GetLastErrorText();
    return false;
  }
  if (!ParseLines(bytes)) return false;
  if (table.empty()) {
    errorText = L"Error no sensitivities";
    return false;
  }
  if (!file.Close()) {
    errorText = CString(L"Error close sensitivities\n") + GetLastErrorText();
    return false;
  }
  return true;
}

// Expects "frequency;amplitude;sensitivity" on each line, and the first bad line ends the load. An
// empty line between others is an error, but a final line break adds no line.
bool KpSensitivities::ParseLines(const std::string& bytes) {
  std::size_t begin = 0;
  std::size_t entries = 0;
  for (int number = 1; begin < bytes.size(); ++number) {
    std::size_t end = bytes.find('\n', begin);
    if (end == std::string::npos) end = bytes.size();
    // Lines end as a text-mode read ends them: a CR before the LF is not part of the line.
    const std::size_t next = end + 1;
    if (end > begin && bytes[end - 1] == '\r') --end;
    if (end - begin > kMaxLineBytes || entries == kMaxEntries) {
      errorText.Format(L"Error format sensitivities (line %d)", number);
      return false;
    }
    std::istringstream in(bytes.substr(begin, end - begin));
    // The classic locale fixes the decimal point whatever the program's locale is.
    in.imbue(std::locale::classic());
    double f = 0.0, a = 0.0, s = 0.0;
    // in.good() also demands a character after the third number: "10;1;100;" passes, while
    // "10;1;100" reaches the end of the stream and is refused.
    const bool ok = ReadField(in, f) && ReadField(in, a) && static_cast<bool>(in >> s) && in.good();
    if (!ok || !std::isfinite(f) || !std::isfinite(a)) {
      errorText.Format(L"Error format sensitivities (line %d)", number);
      return false;
    }
    // A repeated pair of frequency and amplitude replaces the earlier value, yet still counts
    // towards kMaxEntries.
    table[f][a] = s;
    ++entries;
    begin = next;
  }
  return true;
}
