/*
 * Picks the holder of the old record layout for a measurement type and moves its bytes between a
 * stream and double fields. Create chooses the holder; those with a variable layout start without
 * a block, so they need Allocate before ExportData has anything to fill. ExportData and WriteData
 * pass the block on unchanged, while GetDouble and SetDouble read and write single fields in it,
 * lowest byte first on any processor.
 */
#include "buffers/DataBufferOld.h"

#include <cstring>

#include "core/io/Stream.h"
#include "core/log/Logger.h"
#include "core/values/ValueFunctions.h"
#include "datamodel/measdef/MeasDef.h"
#include "datamodel/records/StaticValues.h"

namespace m7100 {

namespace {

template <class Holder>
std::unique_ptr<DataBufferOld> Make() {
  return std::unique_ptr<DataBufferOld>(new (std::nothrow) Holder());
}

std::unique_ptr<DataBufferOld> MakeKovan() {
  auto holder = Make<DataBufferOldKovan>();
  // The block starts as zero bytes, which would read as a measured 0.0; this double starts as no
  // value.
  if (holder) holder->SetDouble(70, UndefinedValue());
  return holder;
}

std::unique_ptr<DataBufferOld> MakeStaticTrend() {
  auto holder = Make<DataBufferOldStaticTrend>();
  if (holder) StaticValues().Pack(holder->GetData());
  return holder;
}

}  // namespace

DataBufferOld::~DataBufferOld() = default;

std::unique_ptr<DataBufferOld> DataBufferOld::Create(std::uint32_t type, std::uint32_t innerType) {
  switch (type) {
    case kMeasTime:
    case kMeasKlox:
    case kMeasEnvTime:
      return Make<DataBufferOldTime>();
    case kMeasOrbit:
      return Make<DataBufferOldOrbit>();
    case kMeasSpectrum:
    case kMeasEnvSpectrum:
    case kMeasOrderSpectrum:
    case kMeasMedSpectrum:
      return Make<DataBufferOldSpec>();
    case kMeasOrda:
      return Make<DataBufferOldOrda>();
    case kMeasAps:
    case kMeasComplexSmax:
      return Make<DataBufferOldAps>();
    case kMeasFrf:
      return Make<DataBufferOldFresp>();
    case kMeasCenterLine:
      return Make<DataBufferOldGaps>();
    case kMeasBinary:
      return Make<DataBufferOldBinary>();
    case kMeasOctave:
      return Make<DataBufferOldOctave>();
    case kMeasCepstrum:
      return Make<DataBufferOldCeps>();
    case kMeasKovan:
      return MakeKovan();
    case kMeasPhaseShift:
      return Make<DataBufferOldPhaseShift>();
    case kMeasUltrasound:
      return Make<DataBufferOldStatic2>();
    case kMeasFilteredOrbit:
      return Make<DataBufferOldFOrbit>();
    case kMeasMcsa:
      return Make<DataBufferOldMca>();  // zero-filled block
    case kMeasDensity:
      return Make<DataBufferOldBytes>();
    case kMeasMinMax:
      // A min/max of a min/max would wrap itself without end.
      if (innerType == kMeasMinMax) {
        MainLog.WriteLog(0, L"DataBufferOld::Create: type 35 cannot wrap type 35");
        return nullptr;
      }
      // For a min/max of a time signal this is Create(kMeasTime, kMeasTime), which gives a time
      // holder. The check above ends the recursion after this one step.
      return Create(innerType, innerType);
    case kMeasLongTermAvg:
      return MakeStaticTrend();
    case kMeasSpectrum2:
    case kMeasKlox2:
    case kMeasRecord:
    case kMeasIrTemperature:
    case kMeasIrCamera:
    case kMeasImage:
      return nullptr;
    default:
      if (IsKnownMeasType(type)) return Make<DataBufferOldStatic>();
      return nullptr;
  }
}

bool DataBufferOld::ExportData(Stream& stream) {
  const std::uint32_t size = GetDataSize();
  // An empty variable holder has a null block, so a size of 0 succeeds without a call to the
  // stream.
  return size == 0 || stream.Read(GetData(), size);
}

bool DataBufferOld::WriteData(Stream& stream) {
  const std::uint32_t size = GetDataSize();
  return size == 0 || stream.Write(GetData(), size);
}

double DataBufferOld::GetDouble(std::size_t offset) const {
  std::uint64_t bits = 0;
  const BYTE* data = GetDataConst() + offset;
  // From the highest byte down, so data[0] ends in the lowest 8 bits: 1.0 is stored as six bytes
  // 00, then F0 and 3F. Working by bytes also allows odd offsets such as 1.
  for (int i = 7; i >= 0; --i) bits = (bits << 8) | data[i];
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

void DataBufferOld::SetDouble(std::size_t offset, double value) {
  std::uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  BYTE* data = GetData() + offset;
  for (int i = 0; i < 8; ++i, bits >>= 8) data[i] = static_cast<BYTE>(bits & 0xFF);
}

}  // namespace m7100
