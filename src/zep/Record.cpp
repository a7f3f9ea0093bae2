/*
 * Gives in-memory records their zero-filled storage, keeps one component list per direction, and
 * folds new arrays into running averages in place.
 */
#include "zep/Record.h"

#include <cmath>

#include "files/DataFileRecord.h"

namespace zep {

Record::Record(std::uint32_t channelCount, std::uint32_t arrayCount, std::uint32_t arrayLength)
    : channels_(channelCount), arrays_(arrayCount, std::vector<double>(arrayLength, 0.0)) {
  header_.Clear();
  for (AcSensor& channel : channels_) channel = ZeroAcSensor();
}

std::uint32_t Record::GetArrayLength() const {
  return arrays_.empty() ? 0 : static_cast<std::uint32_t>(arrays_[0].size());
}

const RecordMap::List& RecordMap::FindRecords(std::uint32_t direction) const {
  // Static, so the returned reference outlives the call; a lookup adds no direction to the map.
  static const List kEmpty;
  const auto found = map_.find(direction);
  return found != map_.end() ? found->second : kEmpty;
}

RecordMap::List& RecordMap::ResetRecords(std::uint32_t direction) {
  List& list = map_[direction];
  list.clear();
  return list;
}

// k counts the new values too and starts at 1, where the old ones weigh 0; 4 and 10 at k = 3 give
// (4 * 2 + 10) / 3 = 6.
void AverageIntoRunning(double* values, const double* newValues, std::uint32_t count, std::uint32_t k) {
  const double previous = static_cast<double>(k) - 1.0;
  for (std::uint32_t i = 0; i < count; ++i) values[i] = (values[i] * previous + newValues[i]) / k;
}

// Averages the squares: 1 and 7 at k = 2 give sqrt(50 / 2) = 5.
void AverageRmsIntoRunning(double* values, const double* newValues, std::uint32_t count, std::uint32_t k) {
  const double previous = static_cast<double>(k) - 1.0;
  for (std::uint32_t i = 0; i < count; ++i)
    values[i] = std::sqrt((values[i] * values[i] * previous + newValues[i] * newValues[i]) / k);
}

}  // namespace zep
