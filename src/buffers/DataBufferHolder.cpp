/*
 * Owns at most one data buffer and builds it through the factory from an item, a setup or a
 * definition. Refilling, assigning and destroying go through MakeEmpty, which finishes the old
 * buffer's output before deleting it. A failed build leaves the holder empty, and the getters then
 * return null.
 */
#include "buffers/DataBufferHolder.h"

#include <utility>

#include "buffers/DataBuffer.h"
#include "buffers/DataBufferFactory.h"
#include "files/ProjectItem.h"

DataBufferHolder::DataBufferHolder() = default;

DataBufferHolder::DataBufferHolder(const ProjectItem* item) { Reset(item); }

DataBufferHolder DataBufferHolder::FromMeasDef(const MeasDef& def, std::uint32_t id) {
  DataBufferHolder holder;
  holder.ResetFromMeasDef(def, id);
  return holder;
}

DataBufferHolder::DataBufferHolder(DataBufferHolder&& other) noexcept = default;

DataBufferHolder& DataBufferHolder::operator=(DataBufferHolder&& other) noexcept {
  // Without this test, assigning a holder to itself would delete its own buffer.
  if (this != &other) {
    MakeEmpty();
    buffer_ = std::move(other.buffer_);
  }
  return *this;
}

DataBufferHolder::~DataBufferHolder() { MakeEmpty(); }

void DataBufferHolder::MakeEmpty() {
  if (!buffer_) return;
  // While the buffer is whole, so that its kind's values reach the item.
  buffer_->FinishOutput();
  buffer_.reset();
}

void DataBufferHolder::Reset(const ProjectItem* item) {
  MakeEmpty();
  // Buffers built by a holder get no owner project.
  buffer_ = m7100::CreateDataBufferForItem(item, nullptr);
}

void DataBufferHolder::ResetFromItemCopy(const MeasurementSetup& setup) {
  MakeEmpty();
  ProjectItem item;
  // Needed first, since the factory refuses an item that isn't a measurement.
  item.MakeMeasurement();
  item.node.measurement = setup;
  buffer_ = m7100::CreateDataBufferForItem(&item, nullptr);
}

void DataBufferHolder::ResetFromMeasDef(const MeasDef& def, std::uint32_t id) {
  MakeEmpty();
  ProjectItem item;
  item.MakeMeasurement();
  item.id = id;
  item.node.measurement.definition = def;
  item.node.measurement.evalSettings = MeasEvalSettings();
  buffer_ = m7100::CreateDataBufferForItem(&item, nullptr);
}

// Adopting null just empties the holder.
void DataBufferHolder::Adopt(std::unique_ptr<m7100::DataBuffer> buffer) {
  MakeEmpty();
  buffer_ = std::move(buffer);
}

MeasDef* DataBufferHolder::GetMeasDef() { return buffer_ ? &buffer_->GetMeasDef() : nullptr; }

const MeasDef* DataBufferHolder::GetMeasDefConst() const { return buffer_ ? &buffer_->GetMeasDef() : nullptr; }
