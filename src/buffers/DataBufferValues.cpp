// Values, abscissas and the two trends of the data buffers: the live trend fed with one
// point per final record, and the history trend rebuilt from the record index.

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <ostream>

#include "buffers/DataBuffer.h"
#include "core/io/PayloadReadWindow.h"
#include "buffers/signals/DataBufferAps.h"
#include "buffers/signals/DataBufferCeps.h"
#include "buffers/signals/DataBufferFOrbit.h"
#include "buffers/signals/DataBufferOctave.h"
#include "buffers/signals/DataBufferOrbit.h"
#include "buffers/signals/DataBufferOrda.h"
#include "buffers/signals/DataBufferPhaseShift.h"
#include "buffers/signals/DataBufferSmax.h"
#include "buffers/signals/DataBufferSpec.h"
#include "buffers/signals/DataBufferTime.h"
#include "buffers/values/DataBufferBinary.h"
#include "buffers/values/DataBufferDensity.h"
#include "buffers/values/DataBufferGaps.h"
#include "buffers/values/DataBufferRecord.h"
#include "buffers/values/DataBufferStatic.h"
#include "buffers/values/DataBufferUltrasound.h"
#include "core/values/ValueFunctions.h"
#include "datamodel/sensors/OrbitSensorAxes.h"
#include "datamodel/records/TrendRing.h"
#include "datamodel/sensors/IsoRecords.h"
#include "datamodel/units/Unit.h"

namespace m7100 {

namespace {

// Turns measurement records into trend points, item values and plain arrays of doubles. The live
// trend takes one point from the current members at each PushTrendPoint; the history trend is
// allocated by BuildTrendFromIndex and filled by the kind's RebuildTrend, which walks the index
// entries. Small values come from the index entry itself, while Orda and FOrbit read their order
// arrays from the payload in the data stream. Both trends of a kind must use the same row order,
// and either ring may be absent, so the trend code tests it first. Unreadable or missing data is
// mostly carried as the undefined value.
static_assert(std::endian::native == std::endian::little, "payload doubles are read as stored (little-endian)");

constexpr double kRadiansPerDegree = 0.017453292519943295;
// Positions and counts are given in doubles, payload sizes and offsets in bytes; this factor joins
// the two.
constexpr std::uint32_t kDoubleSize = 8;

// The marker for a missing number; test for it with IsUndefined before doing arithmetic, as
// PolarRows does.
double NoValue() { return UndefinedValue(); }

// Stored value i of an index entry, or the fallback when the entry holds fewer.
double StoredValue(const DataFileIndexEntry& entry, std::size_t i, double fallback) {
  return i < entry.values.size() ? entry.values[i] : fallback;
}

// (a cos phase, a sin phase) with the phase in degrees; both no value when either
// input is.
void PolarRows(double amplitude, double phase, double& cosRow, double& sinRow) {
  if (IsUndefined(amplitude) || IsUndefined(phase)) {
    cosRow = sinRow = NoValue();
    return;
  }
  // The phase is in degrees and std::cos takes radians: amplitude 2 at 90 degrees gives a cosine
  // row of about 0 and a sine row of 2.
  const double r = phase * kRadiansPerDegree;
  cosRow = amplitude * std::cos(r);
  sinRow = amplitude * std::sin(r);
}

// The value in the buffer's definition unit (linear conversions only); unchanged when a
// definition has no unit.
double ToBufferUnit(double value, const MeasDef& entryDef, const MeasDef& bufferDef) {
  // Either unit may be null, and then the number passes through as stored. The parameter is a
  // copy, so the entry's own value stays in its unit.
  const Unit* from = entryDef.GetUnitConst();
  const Unit* to = bufferDef.GetUnitConst();
  if (from != nullptr && to != nullptr) ConvertValueToUnit(value, from, to, nullptr, nullptr);
  return value;
}

float SensorAngle(const std::vector<DcSensor>& sensors, std::size_t i) {
  return i < sensors.size() ? sensors[i].position : 0.0f;  // a missing one counts as zeroed
}

// Rows 4k..4k+3 from base on: amplitude, phase, a cos, a sin of each order k.
void SetOrderRows(TrendRing& ring, std::uint32_t base, const double* amplitudes, const double* phases, int orders) {
  for (int k = 0; k < orders; ++k) {
    // With base 44 and k = 2 the four rows are 52 to 55. The ring needs 4 * orders rows from base
    // on, and its point must have been pushed before, since Push carries only time and speed.
    const auto row = base + 4 * static_cast<std::uint32_t>(k);
    double c = 0.0;
    double s = 0.0;
    PolarRows(amplitudes[k], phases[k], c, s);
    ring.SetValue(row, amplitudes[k]);
    ring.SetValue(row + 1, phases[k]);
    ring.SetValue(row + 2, c);
    ring.SetValue(row + 3, s);
  }
}

// One trend row of a record: its time and speed, then the kind's values in row order.
void PushRow(TrendRing& ring, const MeasHeader& header, std::initializer_list<double> values) {
  // Push comes first because it opens the point that the SetValue calls then fill. The position of
  // a value in the list is its row number, so reordering a caller's list changes what each row
  // means.
  ring.Push(header.time, header.speed);
  std::uint32_t row = 0;
  for (const double value : values) ring.SetValue(row++, value);
}

// Status is stored here as a signed number; SetItemValue casts it back to unsigned, so the bits
// survive the round trip.
void SetPoint(TrendPoint& point, const MeasHeader& header, double first, double second, double third) {
  point.Set(header.time, 0, header.speed, first, second, third, static_cast<std::int32_t>(header.status));
}

int CountAsInt(std::uint32_t count) {
  // Header counts are unsigned 32-bit: 3000000000 becomes 2147483647 instead of a negative int.
  return static_cast<int>(std::min<std::uint32_t>(count, static_cast<std::uint32_t>(INT32_MAX)));
}

}  // namespace

// ---- Base

void DataBuffer::FillTrendPoint(TrendPoint& point, const DataFileIndexEntry& entry) const {
  SetPoint(point, entry.header, NoValue(), NoValue(), NoValue());
}

// Takes time, speed and status from liveHeader_, whereas the PushTrendPoint methods use
// currentHeader_.
void DataBuffer::FillCurrentTrendPoint(TrendPoint& point) const {
  SetPoint(point, liveHeader_, NoValue(), NoValue(), NoValue());
}

namespace {

// The item's value block from a trend point of a record.
void SetItemValue(ItemValue& value, const TrendPoint& point) {
  // The three values of the point land in value, minimum and maximum whatever they mean for the
  // kind: for Aps, minimum receives the phase and maximum the undefined value.
  value.flags = ItemValue::kValidFlags;
  value.time = point.time;
  value.auxiliary = point.speed;
  value.value = point.value1;
  value.minimum = point.value2;
  value.maximum = point.value3;
  value.status = static_cast<std::uint32_t>(point.status);
}

}  // namespace

// Goes through a trend point, so a kind has to define its values only once, in FillTrendPoint, to
// serve both points and items.
void DataBuffer::FillItemValue(ItemValue& value, const DataFileIndexEntry& entry) const {
  TrendPoint point;
  FillTrendPoint(point, entry);
  SetItemValue(value, point);
}

void DataBuffer::FillCurrentItemValue(ItemValue& value) const {
  TrendPoint point;
  FillCurrentTrendPoint(point);
  SetItemValue(value, point);
}

double DataBuffer::GetAbscissaStep() const { return currentDef_->GetAbscissaStep(); }

int DataBuffer::GetHistoryCount() const {
  return historyTrend_ ? static_cast<int>(historyTrend_->GetCount()) : 0;
}

const FILETIME* DataBuffer::GetHistoryTimes() const { return historyTrend_ ? historyTrend_->GetTimes() : nullptr; }

void DataBuffer::ResetTrendRing(int start, int capacity, BYTE trendEnabled) {
  // The old ring goes first, so each early return below leaves no live trend and PushTrendPoint
  // then does nothing. trendEnabled_ is kept even when no ring is made.
  liveTrend_.reset();
  trendEnabled_ = trendEnabled;
  const int rows = GetTrendRowCount();
  if (rows <= 0 || start < 0 || capacity < 0) return;
  auto ring = std::make_unique<TrendRing>();
  if (!ring->Allocate(static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(capacity),
                      static_cast<std::uint32_t>(rows))) {
    return;
  }
  liveTrend_ = std::move(ring);
}

void DataBuffer::BuildTrendFromIndex(const FILETIME& origin) {
  historyTrend_.reset();
  const int rows = GetTrendRows();
  if (rows <= 0) return;
  auto ring = std::make_unique<TrendRing>();
  // The ring gets room for every index entry but never for fewer than 2: an empty index gives 2,
  // an index of 50 gives 50.
  const auto capacity = static_cast<std::uint32_t>(std::max(index_.Count(), 2));
  if (!ring->AllocateWithOrigin(1, capacity, static_cast<std::uint32_t>(rows), origin)) return;
  // The ring must be in place before RebuildTrend runs, because the rebuild pushes into
  // historyTrend_ and returns at once when it is null.
  historyTrend_ = std::move(ring);
  RebuildTrend();
}

void DataBuffer::GetTrendSeries(FILETIME& start, FILETIME& end, double& startSeconds, double& endSeconds,
                                std::int64_t span) {
  // Without a live trend the four outputs keep whatever the caller put in them.
  if (liveTrend_) liveTrend_->UpdateWindow(start, end, startSeconds, endSeconds, span);
}

bool DataBuffer::ReadPayloadDoubles(const DataFileIndexEntry& entry, std::uint64_t first, double* out,
                                    std::uint32_t count) {
  // A closed stream fails here even for a count of 0, which the overload taking a stream accepts.
  return dataStream_.IsOpen() && ReadPayloadDoubles(dataStream_, entry, first, out, count);
}

bool DataBuffer::ReadPayloadDoubles(Stream& stream, const DataFileIndexEntry& entry, std::uint64_t first, double* out,
                                    std::uint32_t count) {
  // An empty read succeeds before the null test, so a record without values may come with a null
  // array.
  if (count == 0) return true;
  if (out == nullptr) return false;
  const std::uint64_t begin = first * kDoubleSize;
  const std::uint64_t bytes = std::uint64_t{count} * kDoubleSize;
  // The range is checked against the record's own payload, so a read cannot run on into the bytes
  // behind it. With first = 10 and count = 5, begin is 80 and bytes is 40, so the payload must
  // have at least 120 bytes.
  if (begin + bytes > entry.header.payloadSize || entry.payloadOffset < 0) return false;
  // Bounded by the payload the caller's arrays were sized for; a file shorter than its
  // index says makes the read come back short.
  const std::int64_t offset = entry.payloadOffset + static_cast<std::int64_t>(begin);
  // A false result can leave part of out written, which is why the callers fill their arrays or
  // drop the block after a failure.
  return stream.SeekBegin(offset) && stream.Read(out, static_cast<std::uint32_t>(bytes));
}

// Compares in 64 bits and reads nothing; callers use it to refuse a record before touching the
// stream.
bool DataBuffer::PayloadHolds(const DataFileIndexEntry& entry, std::uint64_t values) const {
  return values * kDoubleSize <= entry.header.payloadSize;
}

// Reads four arrays of n values stored one behind the other: with n = 100, c starts at value 200
// of the payload. It is all or nothing: if one read fails, the arrays already read are overwritten
// with the undefined value too. A negative n returns before anything is written.
bool DataBuffer::ReadEntryArrays(const DataFileIndexEntry& entry, double* a, double* b, double* c, double* d, int n) {
  double* arrays[] = {a, b, c, d};
  if (n < 0) return false;
  const auto count = static_cast<std::uint32_t>(n);
  bool ok = PayloadHolds(entry, 4ull * count);
  for (std::uint32_t k = 0; ok && k < 4; ++k) {
    ok = ReadPayloadDoubles(entry, std::uint64_t{k} * count, arrays[k], count);
  }
  if (!ok) {
    for (double* array : arrays) {
      if (array != nullptr) std::fill(array, array + count, NoValue());
    }
  }
  return ok;
}

bool DataBuffer::ReadRecordArrays(int index, double* a, double* b, double* c, double* d, int n) {
  // An index out of range leaves the arrays untouched, unlike a failed read, which fills them with
  // the undefined value.
  if (index < 0 || index >= index_.Count()) return false;
  return ReadEntryArrays(index_.Entry(index), a, b, c, d, n);
}

bool DataBuffer::ReadOctaveRecord(int index, double* values, int n) {
  if (index < 0 || index >= index_.Count() || n < 0) return false;
  const DataFileIndexEntry& entry = index_.Entry(index);
  // Three more values follow the n bands, so the caller's array must hold n + 3: for n = 10 that
  // is 13 doubles, and all 13 are overwritten on failure as well.
  const auto count = static_cast<std::uint32_t>(n) + 3;
  if (!PayloadHolds(entry, count) || !ReadPayloadDoubles(entry, 0, values, count)) {
    if (values != nullptr) std::fill(values, values + count, NoValue());
    return false;
  }
  // Runs only after a full read, and covers the three extra values as well as the bands.
  MakeStoredLevelsLinear(entry, values, count);
  return true;
}

void DataBuffer::MakeStoredLevelsLinear(const DataFileIndexEntry& entry, double* values, std::uint32_t count) {
  // A record whose linear flag is set already holds linear values; converting it again would
  // corrupt them.
  if (entry.header.linear != 0 || count == 0) return;
  // The reference comes from the unit of the entry's own definition, not the buffer's. A stored
  // level of 40 becomes 10^(40/20) = 100 times the reference; undefined values stay undefined.
  const double reference = entry.def.GetUnitOrDefault().GetDbReference();
  for (std::uint32_t i = 0; i < count; ++i)
    if (!IsUndefined(values[i])) values[i] = std::pow(10.0, values[i] / 20.0) * reference;
}

bool DataBuffer::ReadRecordPayload(int index, double* values, int n) {
  if (index < 0 || index >= index_.Count() || n < 0) return false;
  const DataFileIndexEntry& entry = index_.Entry(index);
  const auto count = static_cast<std::uint32_t>(n);
  // Nothing is converted here: the values come out as stored, in contrast to ReadOctaveRecord.
  const bool ok = PayloadHolds(entry, count) && ReadPayloadDoubles(entry, 0, values, count);
  if (!ok && values != nullptr) std::fill(values, values + count, NoValue());
  // A spectrum buffer refreshes its array list after a failed read as well as a good one, but not
  // when the index or n was refused above.
  if (auto* spectrum = dynamic_cast<DataBufferSpec*>(this)) spectrum->UpdateArrayList();
  return ok;
}

double* DataBuffer::GetFirstChannelArray() const { return mainArrays_.empty() ? nullptr : mainArrays_.front(); }

int DataBuffer::GetRecordChannelCount(bool arrays) const {
  if (arrays) return GetArrayCount();
  return GetHistoryChannelCount();
}

int DataBuffer::GetHistoryChannelCount() const {
  if (!historyTrend_) return 0;
  // Amplitude and phase kinds show the speed as one more channel beside the trend rows;
  // GetChannelValueCount places it right after the main arrays.
  return static_cast<int>(historyTrend_->GetRowCount()) + (IsAmplitudePhase() ? 1 : 0);
}

const double* DataBuffer::GetHistorySpeeds() const { return historyTrend_ ? historyTrend_->GetValues() : nullptr; }

// Returns a pointer to the channel's values, not a count. With two main arrays on an amplitude and
// phase kind, channels 0 and 1 are rows 0 and 1, channel 2 is the speed, and channel 3 is row 2,
// since later channels shift by one. Other kinds map channel i straight to row i. The pointer
// belongs to the history ring, so it must not be kept past the next BuildTrendFromIndex.
const double* DataBuffer::GetChannelValueCount(int i) const {
  if (!historyTrend_ || i < 0 || i >= GetTrendRows()) return nullptr;
  const auto mainCount = static_cast<int>(mainArrays_.size());
  if (i < mainCount || !IsAmplitudePhase()) return historyTrend_->GetRow(static_cast<std::uint32_t>(i));
  if (i == mainCount) return historyTrend_->GetValues();
  return historyTrend_->GetRow(static_cast<std::uint32_t>(i - 1));
}

// On a hit only index is written; before and after are set only on a miss, when index is -1.
// Callers must look at the result before using the neighbours.
bool DataBuffer::GetRecordSelection(int& index, int& before, int& after) const {
  if (index_.IsFound()) {
    index = index_.FoundIndex();
    return true;
  }
  index = -1;
  before = index_.BeforeIndex();
  after = index_.AfterIndex();
  return false;
}

// The order of the two does not matter, but one must be an acceleration and the other a force: two
// accelerations or two forces give false.
bool IsForceAndResponsePair(const Unit& a, const Unit& b) {
  constexpr int kForceQuantity = 11;
  const Unit g{8, kNoPrefix};
  auto isAcceleration = [&g](const Unit& u) { return AreUnitsCompatible(&u, &g, true, true); };
  return (isAcceleration(a) && b.GetQuantity() == kForceQuantity) ||
         (isAcceleration(b) && a.GetQuantity() == kForceQuantity);
}

bool DataBuffer::HasForceAndResponseSensors() const {
  if (currentAc_->empty()) return false;
  // With a single descriptor, the default descriptor's unit stands in for the second sensor.
  const Unit& second = currentAc_->size() > 1 ? (*currentAc_)[1].unit : DefaultAcDescriptor().unit;
  return IsForceAndResponsePair(currentAc_->front().unit, second);
}

// ---- Static

void DataBufferStatic::UpdateMinMax(double value) {
  // An average count of 1 or less starts a new range, a higher one widens it: 3 at count 1 gives 3
  // to 3, then 5 at count 2 gives 3 to 5. The header must therefore already carry the count that
  // belongs to this value.
  if (currentHeader_->averages > 1) {
    minimum_ = std::min(minimum_, value);
    maximum_ = std::max(maximum_, value);
  } else {
    minimum_ = maximum_ = value;
  }
}

void DataBufferStatic::PushTrendPoint() {
  if (liveTrend_) PushRow(*liveTrend_, *currentHeader_, {value_});
}

void DataBufferStatic::RebuildTrend() {
  if (!historyTrend_) return;
  for (const DataFileIndexEntry& entry : index_.Entries()) {
    // Records may have been stored in another unit than the buffer now uses, so each value is
    // converted to keep the row in one unit.
    const double v = ToBufferUnit(RecordValue(entry), entry.def, GetMeasDef());
    PushRow(*historyTrend_, entry.header, {v});
  }
}

void DataBufferStatic::FillTrendPoint(TrendPoint& point, const DataFileIndexEntry& entry) const {
  SetPoint(point, entry.header, StoredValue(entry, 0, NoValue()), NoValue(), NoValue());
}

void DataBufferStatic::FillCurrentTrendPoint(TrendPoint& point) const {
  SetPoint(point, liveHeader_, value_, NoValue(), NoValue());
}

// ---- Aps and Smax

void DataBufferAps::PolarToCartesian(double amplitude, double phase, double& first, double& second) const {
  PolarRows(amplitude, phase, first, second);
}

// The outputs are swapped compared with Aps: first gets the sine part and second the cosine part.
// Amplitude 2 at phase 0 gives (0, 2) here and (2, 0) for Aps.
void DataBufferSmax::PolarToCartesian(double amplitude, double phase, double& first, double& second) const {
  PolarRows(amplitude, phase, second, first);
}

void DataBufferAps::UpdateMinMax(double value) {
  if (currentHeader_->averages > 1) {
    minimum_ = std::min(minimum_, value);
    maximum_ = std::max(maximum_, value);
  } else {
    minimum_ = maximum_ = value;
  }
}

namespace {

void PushAmplitudePhase(const DataBufferAps& buffer, TrendRing& ring, const MeasHeader& header, double amplitude,
                        double phase) {
  double first = 0.0;
  double second = 0.0;
  // The conversion is asked of the buffer, so the kind's PolarToCartesian decides what rows 2 and
  // 3 hold.
  buffer.PolarToCartesian(amplitude, phase, first, second);
  PushRow(ring, header, {amplitude, phase, first, second});
}

}  // namespace

void DataBufferAps::PushTrendPoint() {
  if (liveTrend_) PushAmplitudePhase(*this, *liveTrend_, *currentHeader_, amplitude_, phase_);
}

void DataBufferAps::RebuildTrend() {
  if (!historyTrend_) return;
  for (const DataFileIndexEntry& entry : index_.Entries()) {
    // Only the amplitude is converted, since the phase stays in degrees. Converting first matters,
    // because rows 2 and 3 are computed from this amplitude. A missing value counts as 0 here, but
    // as undefined in FillTrendPoint.
    const double amplitude = ToBufferUnit(StoredValue(entry, 0, 0.0), entry.def, GetMeasDef());
    PushAmplitudePhase(*this, *historyTrend_, entry.header, amplitude, StoredValue(entry, 1, 0.0));
  }
}

void DataBufferAps::FillTrendPoint(TrendPoint& point, const DataFileIndexEntry& entry) const {
  SetPoint(point, entry.header, StoredValue(entry, 0, NoValue()), StoredValue(entry, 1, NoValue()), NoValue());
}

void DataBufferAps::FillCurrentTrendPoint(TrendPoint& point) const {
  SetPoint(point, liveHeader_, amplitude_, phase_, NoValue());
}

// ---- Gaps

void DataBufferGaps::PushTrendPoint() {
  // The position was worked out before this call and is only copied; RebuildTrend has to compute
  // it from the gaps and angles of each record.
  if (liveTrend_) PushRow(*liveTrend_, *currentHeader_, {gapA_, gapB_, x_, y_});
}

void DataBufferGaps::RebuildTrend() {
  if (!historyTrend_) return;
  OrbitSensorAxes axes;  // the last valid pair of angles met, from 0 and 0
  for (const DataFileIndexEntry& entry : index_.Entries()) {
    const double g1 = ToBufferUnit(StoredValue(entry, 0, 0.0), entry.def, GetMeasDef());
    const double g2 = ToBufferUnit(StoredValue(entry, 1, 0.0), entry.def, GetMeasDef());
    // The angles must be set before Locate, and they come from the record itself, so a record
    // taken with other sensor positions is placed by its own.
    axes.SetAngles(SensorAngle(entry.dcSensors, 0), SensorAngle(entry.dcSensors, 1));
    double x = 0.0;
    double y = 0.0;
    axes.Locate(g1, g2, x, y);
    PushRow(*historyTrend_, entry.header, {g1, g2, x, y});
  }
}

void DataBufferGaps::FillTrendPoint(TrendPoint& point, const DataFileIndexEntry& entry) const {
  SetPoint(point, entry.header, StoredValue(entry, 0, NoValue()), StoredValue(entry, 1, NoValue()), NoValue());
}

void DataBufferGaps::FillCurrentTrendPoint(TrendPoint& point) const {
  SetPoint(point, liveHeader_, gapA_, gapB_, NoValue());
}

// ---- Binary

void DataBufferBinary::FillTrendPoint(TrendPoint& point, const DataFileIndexEntry& entry) const {
  // The value sits in a field of its own in the entry, not in the list of stored values.
  SetPoint(point, entry.header, static_cast<double>(entry.binaryValue), NoValue(), NoValue());
}

void DataBufferBinary::FillCurrentTrendPoint(TrendPoint& point) const {
  SetPoint(point, liveHeader_, static_cast<double>(value_), NoValue(), NoValue());
}

// ---- PhaseShift

namespace {

void PushPhaseShift(TrendRing& ring, const MeasHeader& header, double a, double b, double c) {
  double cosRow = 0.0;
  double sinRow = 0.0;
  // The first value is the amplitude and the second its phase in degrees; the third takes no part
  // in the polar rows, which come last as rows 3 and 4.
  PolarRows(a, b, cosRow, sinRow);
  PushRow(ring, header, {a, b, c, cosRow, sinRow});
}

}  // namespace

void DataBufferPhaseShift::PushTrendPoint() {
  if (liveTrend_) PushPhaseShift(*liveTrend_, *currentHeader_, values_[0], values_[1], values_[2]);
}

void DataBufferPhaseShift::RebuildTrend() {
  if (!historyTrend_) return;
  for (const DataFileIndexEntry& entry : index_.Entries()) {
    PushPhaseShift(*historyTrend_, entry.header, StoredValue(entry, 0, 0.0), StoredValue(entry, 1, 0.0),
                   StoredValue(entry, 2, 0.0));
  }
}

void DataBufferPhaseShift::FillTrendPoint(TrendPoint& point, const DataFileIndexEntry& entry) const {
  // Here a missing value is undefined, while RebuildTrend counts it as 0.
  SetPoint(point, entry.header, StoredValue(entry, 0, NoValue()), StoredValue(entry, 1, NoValue()),
           StoredValue(entry, 2, NoValue()));
}

void DataBufferPhaseShift::FillCurrentTrendPoint(TrendPoint& point) const {
  SetPoint(point, liveHeader_, values_[0], values_[1], values_[2]);
}

// ---- Ultrasound

void DataBufferUltrasound::PushTrendPoint() {
  if (liveTrend_) PushRow(*liveTrend_, *currentHeader_, {values_[0], values_[1]});
}

void DataBufferUltrasound::RebuildTrend() {
  if (!historyTrend_) return;
  for (const DataFileIndexEntry& entry : index_.Entries()) {
    PushRow(*historyTrend_, entry.header, {StoredValue(entry, 0, 0.0), StoredValue(entry, 1, 0.0)});
  }
}

void DataBufferUltrasound::FillTrendPoint(TrendPoint& point, const DataFileIndexEntry& entry) const {
  SetPoint(point, entry.header, StoredValue(entry, 0, NoValue()), StoredValue(entry, 1, NoValue()), NoValue());
}

void DataBufferUltrasound::FillCurrentTrendPoint(TrendPoint& point) const {
  SetPoint(point, liveHeader_, values_[0], values_[1], NoValue());
}

// ---- Orda

bool DataBufferOrda::ReadOrdaRecord(const DataFileIndexEntry& entry, double* amplitudes, double* phases,
                                    std::vector<double>& third, std::vector<double>& fourth, int n) {
  // Reads straight from the data stream; RebuildTrend calls the other form with its own read
  // window.
  return ReadOrdaRecordFrom(dataStream_, entry, amplitudes, phases, third, fourth, n);
}

bool DataBufferOrda::ReadOrdaRecordFrom(Stream& stream, const DataFileIndexEntry& entry, double* amplitudes,
                                        double* phases, std::vector<double>& third, std::vector<double>& fourth,
                                        int n) {
  // Cleared before any read, so after a failure, or for orders beyond the stored count, the caller
  // finds undefined values and not old ones. Both arrays must have room for kOrders values.
  std::fill(amplitudes, amplitudes + kOrders, NoValue());
  std::fill(phases, phases + kOrders, NoValue());
  third.clear();
  fourth.clear();
  // The stored arrays are n long; only 11 orders have places here.
  const auto count = static_cast<std::uint32_t>(std::max(n, 0));
  const auto kept = std::min<std::uint32_t>(count, kOrders);
  // The payload size tells how many arrays were stored: with n = 20 an array takes 160 bytes, so
  // 480 bytes mean three and 640 mean four. The third and fourth are optional; fewer than two
  // fails the next test.
  const std::uint32_t arrays = !PayloadHolds(entry, 3ull * count) ? 2 : !PayloadHolds(entry, 4ull * count) ? 3 : 4;
  bool ok = n >= 0 && PayloadHolds(entry, 2ull * count);
  // The kept values of array a go to block[a * kept ...].
  std::array<double, 4 * kOrders> block{};
  if (ok && count == kept) {
    // Arrays of at most 11 lie one after the other: one read for all of them.
    ok = ReadPayloadDoubles(stream, entry, 0, block.data(), arrays * count);
  } else {
    for (std::uint32_t a = 0; ok && a < arrays; ++a) {
      // Reading steps by the stored length and writing by the kept one: with n = 20, array 1
      // starts at value 20 of the payload but at block[11].
      ok = ReadPayloadDoubles(stream, entry, a * std::uint64_t{count}, block.data() + a * kept, kept);
    }
  }
  // The outputs are filled only once every read has succeeded, so they never mix arrays of a
  // half-read record. third and fourth stay empty when not stored, which is how the caller can
  // tell.
  if (ok) {
    std::copy_n(block.data(), kept, amplitudes);
    std::copy_n(block.data() + kept, kept, phases);
    if (arrays >= 3) third.assign(block.data() + 2 * kept, block.data() + 3 * kept);
    if (arrays == 4) fourth.assign(block.data() + 3 * kept, block.data() + 4 * kept);
  }
  UpdateArrayList();
  return ok;
}

bool DataBufferOrda::ReadOrdaRecordAt(int index, double* amplitudes, double* phases, std::vector<double>& third,
                                      std::vector<double>& fourth, int n) {
  if (index < 0 || index >= index_.Count()) return false;
  return ReadOrdaRecord(index_.Entry(index), amplitudes, phases, third, fourth, n);
}

void DataBufferOrda::PushTrendPoint() {
  if (!liveTrend_) return;
  // Push adds the point and SetOrderRows fills it, four rows for each order; RebuildTrend follows
  // the same layout.
  liveTrend_->Push(currentHeader_->time, currentHeader_->speed);
  SetOrderRows(*liveTrend_, 0, amplitudes_.data(), phases_.data(), kOrders);
}

void DataBufferOrda::RebuildTrend() {
  if (!historyTrend_) return;
  // Read into arrays of their own so that the record shown stays as it is; a record
  // that cannot be read gives a point without values, never the previous record's.
  std::array<double, kOrders> amplitudes{};
  std::array<double, kOrders> phases{};
  std::vector<double> third;
  std::vector<double> fourth;
  PayloadReadWindow source(dataStream_);
  for (const DataFileIndexEntry& entry : index_.Entries()) {
    const int n = CountAsInt(entry.header.valueCount);
    // The result may be ignored, because a failed read leaves undefined values in both arrays and
    // the record still gets its point at its own time.
    ReadOrdaRecordFrom(source, entry, amplitudes.data(), phases.data(), third, fourth, n);
    historyTrend_->Push(entry.header.time, entry.header.speed);
    SetOrderRows(*historyTrend_, 0, amplitudes.data(), phases.data(), kOrders);
  }
}

// ---- FOrbit

void DataBufferFOrbit::PushTrendPoint() {
  if (!liveTrend_) return;
  liveTrend_->Push(currentHeader_->time, currentHeader_->speed);
  SetOrderRows(*liveTrend_, 0, amplitudeA_.data(), phaseA_.data(), kOrders);
  // The second sensor's rows follow the complete block of the first, so order k of B begins at row
  // 4 * kOrders + 4k.
  SetOrderRows(*liveTrend_, 4 * kOrders, amplitudeB_.data(), phaseB_.data(), kOrders);
}

void DataBufferFOrbit::RebuildTrend() {
  if (!historyTrend_) return;
  std::array<std::array<double, kOrders>, 4> arrays{};
  PayloadReadWindow source(dataStream_);
  for (const DataFileIndexEntry& entry : index_.Entries()) {
    const std::uint32_t count = entry.header.valueCount;
    const auto kept = std::min<std::uint32_t>(count, kOrders);
    // The arrays are reused from record to record; without this, a record with fewer orders would
    // show the previous one's higher orders.
    for (auto& array : arrays) array.fill(NoValue());
    // The 64-bit product matters: a header count of 1073741824 times 4 would wrap to 0 in 32 bits
    // and pass for any payload.
    bool ok = PayloadHolds(entry, 4ull * count);
    // When no order is left out, the four arrays touch each other and one read fetches them all.
    // Otherwise each is read from its own start and the orders past kOrders are skipped.
    if (ok && count == kept) {
      std::array<double, 4 * kOrders> block{};
      ok = ReadPayloadDoubles(source, entry, 0, block.data(), 4 * count);
      for (std::uint32_t k = 0; ok && k < 4; ++k) std::copy_n(block.data() + k * count, count, arrays[k].data());
    } else {
      for (std::uint32_t k = 0; ok && k < 4; ++k) {
        ok = ReadPayloadDoubles(source, entry, k * std::uint64_t{count}, arrays[k].data(), kept);
      }
    }
    if (!ok) {
      // A later read may fail after earlier arrays were filled; clearing all four keeps a partly
      // read record out of the trend.
      for (auto& array : arrays) array.fill(NoValue());
    }
    historyTrend_->Push(entry.header.time, entry.header.speed);
    SetOrderRows(*historyTrend_, 0, arrays[0].data(), arrays[1].data(), kOrders);
    SetOrderRows(*historyTrend_, 4 * kOrders, arrays[2].data(), arrays[3].data(), kOrders);
  }
}

// ---- Kinds with value arrays

double* DataBufferSpec::GetValues() { return a_.empty() ? nullptr : a_.data(); }
// The count comes from the current header, not from the vector, while GetValues is null for an
// empty vector; test the pointer before looping up to the count.
int DataBufferSpec::GetValueCount() const { return CountAsInt(currentHeader_->valueCount); }
int DataBufferSpec::GetArrayLength() const { return CountAsInt(currentHeader_->valueCount); }
double DataBufferSpec::GetAbscissaStart() const { return currentHeader_->abscissaStart; }

double* DataBufferTime::GetValues() { return samples_.empty() ? nullptr : samples_.data(); }
int DataBufferTime::GetValueCount() const { return CountAsInt(currentHeader_->valueCount); }
int DataBufferTime::GetArrayLength() const { return CountAsInt(currentHeader_->valueCount); }

int DataBufferOrbit::GetArrayLength() const { return CountAsInt(currentHeader_->valueCount); }

double* DataBufferCeps::GetValues() { return values_.empty() ? nullptr : values_.data(); }
int DataBufferCeps::GetValueCount() const { return CountAsInt(currentHeader_->valueCount); }
int DataBufferCeps::GetArrayLength() const { return CountAsInt(currentHeader_->valueCount); }

double* DataBufferOctave::GetValues() { return bands_; }
int DataBufferOctave::GetValueCount() const { return CountAsInt(currentHeader_->valueCount); }

// ---- Recorder

namespace {

template <class Entries>
int CountMarked(const Entries& entries) {
  int count = 0;
  // An entry counts as a result when its first element is not zero.
  for (const auto& entry : entries) count += entry[0] != 0 ? 1 : 0;
  return count;
}

}  // namespace

int DataBufferRecord::CountResultsA() const { return CountMarked(entriesA_); }
int DataBufferRecord::CountResultsB() const { return CountMarked(entriesB_); }

// ---- Density

void DataBufferDensity::DumpDebug(std::ostream& out) const {
  const double w = DensityScale::GetLogStep(histogram_.intervalBase, histogram_.bandsPerInterval);
  // Band indexes come from the file and may be any int: the edges are computed in double.
  const auto edge = [w](std::int32_t band, int offset) {
    return std::pow(10.0, (static_cast<double>(band) + offset) * w);
  };
  out << "interval: " << histogram_.intervalBase << ";\n";
  out << "bands per interval: " << histogram_.bandsPerInterval << ";\n";
  out << "done [seconds]: " << currentHeader_->secondsDone << ";\n";
  out << "total: " << histogram_.GetTotal() << ";\n";
  for (const auto& [i, count] : histogram_.negative) {
    // Negative bands mirror the positive ones, so the edge with offset 1 is printed first to keep
    // the lower bound in front: band 2 with w = 0.5 gives about -31.6, then -10.
    out << i << ";" << -edge(i, 1) << ";" << -edge(i, 0) << ";" << count << ";\n";
  }
  // Zero has no place on a logarithmic scale, so it gets a line of its own between the two sides,
  // with three fields instead of four and only when something was counted.
  if (histogram_.zeroCount != 0) out << "0;0;" << histogram_.zeroCount << ";\n";
  for (const auto& [i, count] : histogram_.positive) {
    out << i << ";" << edge(i, 0) << ";" << edge(i, 1) << ";" << count << ";\n";
  }
}

}  // namespace m7100
