#pragma once
// Owns one data buffer (or none) and re-creates it when the item or definition changes.
// The old buffer is always deleted before the new one is made, so one holder never has
// two buffers at a time. Composite buffers hold their sub-buffers in holders.

#include <cstdint>
#include <memory>

class MeasDef;
class MeasurementSetup;
class ProjectItem;

namespace m7100 {
class DataBuffer;
}

class DataBufferHolder {
 public:
  // Empty.
  DataBufferHolder();
  // A buffer created for the item, without a project (empty when none can be made).
  explicit DataBufferHolder(const ProjectItem* item);
  // A buffer for a temporary measurement item with the id and a copy of the definition.
  static DataBufferHolder FromMeasDef(const MeasDef& def, std::uint32_t id);
  DataBufferHolder(DataBufferHolder&& other) noexcept;
  DataBufferHolder& operator=(DataBufferHolder&& other) noexcept;
  DataBufferHolder(const DataBufferHolder&) = delete;
  DataBufferHolder& operator=(const DataBufferHolder&) = delete;
  ~DataBufferHolder();

  // Deletes the buffer.
  void MakeEmpty();
  // Deletes the buffer and holds a new one for the item (no project).
  void Reset(const ProjectItem* item);
  // Deletes the buffer and holds one for a temporary measurement item holding a copy of
  // the setup.
  void ResetFromItemCopy(const MeasurementSetup& setup);
  // Deletes the buffer and holds one for a temporary measurement item with the id, a
  // copy of the definition and the default evaluation settings.
  void ResetFromMeasDef(const MeasDef& def, std::uint32_t id);
  // Takes over a buffer made elsewhere (a clone), deleting the old one first.
  void Adopt(std::unique_ptr<m7100::DataBuffer> buffer);

  m7100::DataBuffer* Get() { return buffer_.get(); }
  const m7100::DataBuffer* GetConst() const { return buffer_.get(); }
  m7100::DataBuffer* operator->() { return buffer_.get(); }
  const m7100::DataBuffer* operator->() const { return buffer_.get(); }
  explicit operator bool() const { return buffer_ != nullptr; }
  // The definition in the held buffer's item copy; null when empty.
  MeasDef* GetMeasDef();
  const MeasDef* GetMeasDefConst() const;

  // -- conditions, references and durations --

  // The measurement setup and the item copy of the held buffer; null when empty.
  MeasurementSetup* GetMeasurementSetup();
  const MeasurementSetup* GetMeasurementSetup() const;
  ProjectItem* GetItem();
  const ProjectItem* GetItem() const;

 private:
  std::unique_ptr<m7100::DataBuffer> buffer_;
};
