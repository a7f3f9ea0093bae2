/*
 * Publishes the largest radius of a block as a single value, averaged over blocks. AddLine takes
 * the squared radius prepared in radius2_, runs it through the averager that InitAverager made,
 * and stores the root, so InitAverager has to come first.
 */
#include "engine/DataProcessorRealSmax.h"

#include <cmath>

#include "buffers/values/DataBufferStatic.h"
#include "core/values/ValueFunctions.h"
#include "datamodel/measdef/MeasDef.h"
#include "settings/InstrumentGlobals.h"

DataProcessorRealSmax::DataProcessorRealSmax() = default;
DataProcessorRealSmax::~DataProcessorRealSmax() = default;

bool DataProcessorRealSmax::AttachOutputBuffer(m7100::DataBuffer* buffer, std::uint32_t&, std::vector<CString>&,
                                               std::vector<CString>*) {
  output_ = dynamic_cast<m7100::DataBufferStatic*>(buffer);
  return output_ != nullptr;
}

void DataProcessorRealSmax::InitAverager() {
  averager_ = CreateValueAverager();
}

void DataProcessorRealSmax::AddLine(std::uint32_t i) {
  const double square = radius2_[i];
  double value = m7100::UndefinedValue();
  bool done = true;
  if (m7100::IsUndefined(square)) {
    // An undefined square counts as one finished average, so the measurement ends instead of
    // waiting for values that cannot come.
    header_.averages = averager_->count = 1;  // parallel probes: a result without a value
  } else {
    double a = square;
    // Average replaces a with the averaged square. With equal weights, radii 3 and 4 give 12.5 and
    // a result of about 3.54, not 3.5.
    done = averager_->Average(a);
    value = std::sqrt(a);
    header_.averages = averager_->count;
  }
  output_->Lock();
  output_->SetValue(value);
  output_->NewData(header_, done, true);
  if (!m7100::IsUndefined(square)) {
    // The extremes follow the block's own radius, not the averaged one.
    output_->UpdateMinMax(std::sqrt(square));
  }
  UnlockResult(*output_, done);
  FinishBlock(done);
}

void DataProcessorRealSmax::RestartAverager() {
  if (averager_ != nullptr) {
    averager_->Restart();
  }
}

void DataProcessorRealSmax::ComputeOverall() {
  SetOnlineValue(*output_, {output_->GetValue(), 0.0});
}
