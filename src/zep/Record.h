#pragma once
// A measured block of a ZEP project (one measuring direction): the IRecord interface that
// stored records and live-buffer binders share, the in-memory record, the entry of the
// record table that says where a direction's record lies in the data file, and the
// record index of deflection components that the model window animates.

#include <cstdint>
#include <map>
#include <vector>

#include "datamodel/measdef/MeasDef.h"
#include "datamodel/records/MeasHeader.h"
#include "datamodel/sensors/Sensors.h"

namespace zep {

class IRecord {
 public:
  IRecord() = default;
  virtual ~IRecord() = default;
  IRecord(const IRecord&) = delete;
  IRecord& operator=(const IRecord&) = delete;

  virtual std::uint32_t GetChannelCount() const = 0;
  virtual std::uint32_t GetArrayCount() const = 0;
  virtual const MeasHeader& GetHeaderConst() const = 0;
  virtual MeasHeader& GetHeader() = 0;
  virtual const MeasDef& GetMeasDefConst() const = 0;
  virtual MeasDef& GetMeasDef() = 0;
  virtual const AcSensor& GetChannelConst(std::uint32_t index) const = 0;
  virtual AcSensor& GetChannel(std::uint32_t index) = 0;
  virtual std::uint32_t GetArrayLength() const = 0;
  // Null for an array the record does not have.
  virtual const double* GetArrayConst(std::uint32_t index) const = 0;
  virtual double* GetArray(std::uint32_t index) = 0;
  // The record rebuilds its signal units; anglesCounting is bit 0 of the header's options.
  virtual void SetUnits(bool anglesCounting) = 0;
};

// A record held in memory; indexes past the lists throw std::out_of_range.
class Record : public IRecord {
 public:
  Record(std::uint32_t channelCount, std::uint32_t arrayCount, std::uint32_t arrayLength);

  std::uint32_t GetChannelCount() const override { return static_cast<std::uint32_t>(channels_.size()); }
  std::uint32_t GetArrayCount() const override { return static_cast<std::uint32_t>(arrays_.size()); }
  const MeasHeader& GetHeaderConst() const override { return header_; }
  MeasHeader& GetHeader() override { return header_; }
  const MeasDef& GetMeasDefConst() const override { return def_; }
  MeasDef& GetMeasDef() override { return def_; }
  const AcSensor& GetChannelConst(std::uint32_t index) const override { return channels_.at(index); }
  AcSensor& GetChannel(std::uint32_t index) override { return channels_.at(index); }
  std::uint32_t GetArrayLength() const override;
  const double* GetArrayConst(std::uint32_t index) const override { return arrays_.at(index).data(); }
  double* GetArray(std::uint32_t index) override { return arrays_.at(index).data(); }
  void SetUnits(bool anglesCounting) override { (void)anglesCounting; }

 private:
  MeasHeader header_;
  MeasDef def_;
  std::vector<AcSensor> channels_;
  std::vector<std::vector<double>> arrays_;
};

// Frequency response: 2 channels, 3 arrays (real part, imaginary part, coherence).
class RecordFresp : public Record {
 public:
  explicit RecordFresp(std::uint32_t arrayLength) : Record(2, 3, arrayLength) {}
};

// Orders or amplitude and phase: 1 channel, 2 arrays (amplitudes, phases in degrees).
class RecordOrda : public Record {
 public:
  explicit RecordOrda(std::uint32_t arrayLength) : Record(1, 2, arrayLength) {}
};

// Where a direction's record lies in the data file; positions 0 while not known.
struct RecordEntry {
  std::uint64_t headerPos = 0;
  std::uint64_t channelPos[2] = {0, 0};
  std::uint64_t dataPos = 0;
  MeasHeader header;
  // A failed write or read: the direction is not touched again until the next scan.
  bool invalid = false;

  RecordEntry() { header.Clear(); }
  bool HasData() const { return dataPos != 0; }
};

struct RecordComponent {
  double amplitude = 0.0;
  double phase = 0.0;  // radians
  double frequency = 0.0;  // Hz
};

class RecordMap {
 public:
  using List = std::vector<RecordComponent>;

  // The direction's list, or a shared empty one.
  const List& FindRecords(std::uint32_t direction) const;
  // The direction's list, made empty (created when missing).
  List& ResetRecords(std::uint32_t direction);
  void Clear() { map_.clear(); }
  bool Empty() const { return map_.empty(); }
  const std::map<std::uint32_t, List>& GetMap() const { return map_; }

 private:
  std::map<std::uint32_t, List> map_;
};

// values[i] = (values[i] * (k - 1) + newValues[i]) / k for i below count.
void AverageIntoRunning(double* values, const double* newValues, std::uint32_t count, std::uint32_t k);
// values[i] = sqrt((values[i]^2 * (k - 1) + newValues[i]^2) / k) for i below count.
void AverageRmsIntoRunning(double* values, const double* newValues, std::uint32_t count, std::uint32_t k);

}  // namespace zep
