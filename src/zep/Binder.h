#pragma once
// A live measurement buffer seen as a ZEP record: the page stores the buffer's current
// record through it and loads a stored record back into the buffer. One binder per
// measurement type of a ZEP project: orders (9), amplitude and phase (10), frequency
// response (11). The binder owns the buffer.

#include <cstdint>

#include "buffers/DataBufferHolder.h"
#include "datamodel/units/Unit.h"
#include "zep/Record.h"

class ProjectItem;

namespace m7100 {
class DataBuffer;
class DataBufferAps;
class DataBufferFresp;
class DataBufferOrda;
}  // namespace m7100

namespace zep {

// Every value v of the range becomes v - 180 when v > 0, else v + 180.
void ShiftPhases180(double* first, double* last);
// Flips the sign of every value of the range.
void NegateValues(double* first, double* last);

class Binder : public IRecord {
 public:
  ~Binder() override;

  std::uint32_t GetChannelCount() const override { return channelCount_; }
  std::uint32_t GetArrayCount() const override { return arrayCount_; }
  const MeasHeader& GetHeaderConst() const override;
  MeasHeader& GetHeader() override;
  const MeasDef& GetMeasDefConst() const override;
  MeasDef& GetMeasDef() override;
  // An index at or past the channel count gives channel 0.
  const AcSensor& GetChannelConst(std::uint32_t index) const override;
  AcSensor& GetChannel(std::uint32_t index) override;
  std::uint32_t GetArrayLength() const override;
  void SetUnits(bool anglesCounting) override;

  virtual void ZeroArrays() = 0;
  // The unit of the definition; else, with channels of different units, the undefined
  // unit; else channel 0's.
  m7100::Unit GetCommonUnit() const;
  // The item's amplitude mode, the given global default where it sets none.
  std::uint32_t GetAmplitudeMode(std::uint32_t globalDefault) const;
  // Turns the stored phase by 180 degrees.
  virtual void NegateArrays() = 0;
  // The input amplitudes of a frequency response; null for the other kinds.
  virtual const double* GetFirstCharacteristic() const { return nullptr; }
  virtual double* GetDerivedValue() { return nullptr; }

  m7100::DataBuffer* GetBuffer() { return holder_.Get(); }

 protected:
  Binder(std::uint32_t channelCount, std::uint32_t arrayCount, const ProjectItem& item);

  std::uint32_t channelCount_;
  std::uint32_t arrayCount_;
  DataBufferHolder holder_;
};

class BinderFresp : public Binder {
 public:
  explicit BinderFresp(const ProjectItem& item);

  const double* GetArrayConst(std::uint32_t index) const override;
  double* GetArray(std::uint32_t index) override;
  void SetUnits(bool anglesCounting) override;
  void ZeroArrays() override;
  void NegateArrays() override;
  const double* GetFirstCharacteristic() const override;
  double* GetDerivedValue() override;

 private:
  m7100::DataBufferFresp& Buffer() const;
};

class BinderAps : public Binder {
 public:
  explicit BinderAps(const ProjectItem& item);

  std::uint32_t GetArrayLength() const override { return 1; }
  const double* GetArrayConst(std::uint32_t index) const override;
  double* GetArray(std::uint32_t index) override;
  void ZeroArrays() override;
  void NegateArrays() override;

 private:
  m7100::DataBufferAps& Buffer() const;
};

class BinderOrda : public Binder {
 public:
  explicit BinderOrda(const ProjectItem& item);

  std::uint32_t GetArrayLength() const override;
  const double* GetArrayConst(std::uint32_t index) const override;
  double* GetArray(std::uint32_t index) override;
  void ZeroArrays() override;
  void NegateArrays() override;

 private:
  m7100::DataBufferOrda& Buffer() const;
};

}  // namespace zep
