/*
 * Sorts values into logarithmic bands, counts them by sign and stores the counts as one chunk.
 * DensityScale turns a base and a number of bands into a step of log10 and a value into a band
 * index; DensityValues uses it to choose the map entry to raise. Writing and reading go through
 * the fields in the same order, so a change to one side needs the same change to the other and to
 * ChunkSize.
 */
#include "datamodel/measdef/Density.h"

#include <cmath>
#include <limits>

#include "core/io/Chunk.h"
#include "core/io/Stream.h"
#include "core/log/Ret.h"
#include "core/values/ValueFunctions.h"
#include "datamodel/measdef/MeasDef.h"

namespace {

constexpr std::uint32_t kPairSize = 8;

// Converting a double outside the range of int is undefined behaviour, so NaN and both ends are
// handled before the cast.
int ClampToInt(double q) {
  if (std::isnan(q)) return 0;
  if (q >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
  if (q <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
  return static_cast<int>(q);
}

using BandMap = std::map<std::int32_t, std::uint32_t>;

bool WriteMap(m7100::Stream& stream, const BandMap& map) {
  if (!stream.WriteU32(static_cast<std::uint32_t>(map.size()))) return false;
  for (const auto& [band, count] : map)
    if (!stream.WriteI32(band) || !stream.WriteU32(count)) return false;
  return true;
}

// The count only inside the chunk; it must fit the pairs into what the chunk still holds,
// so a damaged count fails before any entry is made.
bool ReadMap(ChunkReader& reader, m7100::Stream& stream, BandMap& map) {
  bool inside = false;
  if (!reader.IsInside(inside)) return false;
  // A chunk that ends before this map is accepted and leaves the map empty.
  if (!inside) return true;
  std::uint32_t count = 0;
  if (!reader.ReadU32(count)) return false;
  const std::int64_t position = stream.Tell();
  if (position < 0) {
    stream.SetError(m7100::Read);
    return false;
  }
  const std::int64_t left = reader.EndPosition() - position;
  // The product is formed in 64 bits, since a large count times 8 would wrap in 32 bits and could
  // pass the test.
  if (static_cast<std::int64_t>(count) * kPairSize > left) {
    stream.SetError(m7100::StructSizeError);
    return false;
  }
  for (std::uint32_t i = 0; i < count; ++i) {
    std::int32_t band = 0;
    std::uint32_t value = 0;
    if (!reader.ReadI32(band) || !reader.ReadU32(value)) return false;
    map[band] = value;
  }
  return true;
}

}  // namespace

// ---- DensityScale

DensityScale::DensityScale(const DensityParams& params) : params_(params), step_(GetLogStep(params)) {}

double DensityScale::GetLogStep(const DensityParams& params) {
  return GetLogStep(params.interval, params.bandsPerInterval);
}

double DensityScale::GetLogStep(std::uint32_t intervalBase, std::uint32_t bandsPerInterval) {
  const double base = intervalBase == 0 ? 2.0 : static_cast<double>(intervalBase);
  // Base 2 with 5 bands gives log10(2) / 5, about 0.0602. The value 10 then has the quotient 16.6
  // and falls into band 16.
  return std::log10(std::pow(base, 1.0 / static_cast<double>(bandsPerInterval)));
}

int DensityScale::BandIndex(double x) const { return BandIndex(x, step_); }

int DensityScale::BandIndex(double x, double step) { return ClampToInt(std::floor(std::log10(x) / step)); }

double DensityScale::BoundaryValue(double y) { return std::pow(10.0, y); }

// ---- DensityValues

bool DensityValues::Add(double x) {
  if (!std::isfinite(x) || m7100::IsUndefined(x)) return false;
  const double magnitude = std::fabs(x);
  if (magnitude < kZeroLimit) {
    ++zeroCount;
    return true;
  }
  // The step comes from the current fields on each call, so changing base or bands while counts
  // are held would mix two scales in one map.
  const int band = DensityScale::BandIndex(magnitude, DensityScale::GetLogStep(intervalBase, bandsPerInterval));
  ++(x > 0.0 ? positive : negative)[band];
  return true;
}

std::uint64_t DensityValues::GetTotal() const {
  std::uint64_t total = zeroCount;
  for (const auto& entry : positive) total += entry.second;
  for (const auto& entry : negative) total += entry.second;
  return total;
}

void DensityValues::Clear() {
  zeroCount = 0;
  positive.clear();
  negative.clear();
}

std::uint32_t DensityValues::ChunkSize() const {
  // The 24 bytes are six 32-bit fields: length, base, bands, zero count and the two map counts.
  // Three positive bands and one negative make 24 + 32 = 56.
  return 24 + kPairSize * static_cast<std::uint32_t>(positive.size() + negative.size());
}

bool DensityValues::Write(m7100::Stream& stream) const {
  ChunkWriter writer;
  return writer.Begin(stream, ChunkSize()) && stream.WriteU32(intervalBase) && stream.WriteU32(bandsPerInterval) &&
         stream.WriteU32(zeroCount) && WriteMap(stream, positive) && WriteMap(stream, negative) && writer.End();
}

bool DensityValues::Read(m7100::Stream& stream) {
  *this = DensityValues();
  ChunkReader reader;
  return reader.Begin(stream) && reader.ReadU32(intervalBase) && reader.ReadU32(bandsPerInterval) &&
         reader.ReadU32(zeroCount) && ReadMap(reader, stream, positive) && ReadMap(reader, stream, negative) &&
         reader.End();
}
