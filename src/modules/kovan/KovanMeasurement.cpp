/*
 * Owns the data buffer of one measurement and sets the velocity unit on the parts that show it.
 * Create replaces the buffer and does not apply unit_, so SetSettings has to follow it.
 */
#include "modules/kovan/KovanMeasurement.h"

#include "buffers/values/DataBufferKovan.h"
#include "files/MeasurementSetup.h"

namespace {

// The sub-buffers holding velocity values the window shows: the spectrum and the amplitude
// and phase (the overall values keep the units the evaluation reads).
constexpr int kVelocitySubBuffers[] = {2, 3};

}  // namespace

void KovanMeasurement::Create(const ::KovanSettings& settings) {
  MeasDef def = MeasDef::Default();
  def.SetType(kMeasKovan);
  def.settings.kovan = settings;
  holder_.ResetFromMeasDef(def, 0);
  m7100::DataBufferKovan* kovan = GetBuffer();
  if (kovan == nullptr) return;
  kovan->SyncSubBuffers();
  kovan->Reset();
}

void KovanMeasurement::SetSettings(const m7100::Unit& unit) {
  // Stored first, so GetUnit answers with the new unit even when there is no buffer.
  unit_ = unit;
  m7100::DataBufferKovan* kovan = GetBuffer();
  if (kovan == nullptr) return;
  for (int i : kVelocitySubBuffers) {
    DataBufferHolder& sub = kovan->GetSubBuffer(i);
    if (sub) sub->GetMeasDef().SetUnit(&unit);
  }
  if (MeasurementSetup* setup = holder_.GetMeasurementSetup()) setup->evalSettings.SetGraphUnit(unit);
}

// The pointers are borrowed from holder_, so a list must be collected again after Create.
void KovanMeasurement::CollectBuffers(std::vector<m7100::DataBuffer*>& list) {
  list.clear();
  if (holder_) list.push_back(holder_.Get());
}

void KovanMeasurement::Reset() {
  if (holder_) holder_->Reset();
}

// Null also when the held buffer is of another class.
m7100::DataBufferKovan* KovanMeasurement::GetBuffer() { return dynamic_cast<m7100::DataBufferKovan*>(holder_.Get()); }
