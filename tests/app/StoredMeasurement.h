// The records a program flow left in a project, read back as the program stores them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>

#include "buffers/DataBuffer.h"
#include "buffers/DataBufferFactory.h"
#include "files/ProjectItem.h"
#include "projects/ProjectAnalyser.h"

namespace pm::test {

// The last measurement item among the project's first ids, or null.
inline const ProjectItem* LastMeasurementItem(const m7100::ProjectAnalyser& project) {
  const ProjectItem* meas = nullptr;
  for (std::uint32_t id = 0; id < 16; ++id) {
    const ProjectItem* item = project.FindItem(id);
    if (item != nullptr && item->node.nodeType == kNodeMeasurement) meas = item;
  }
  return meas;
}

// The buffer of that measurement with the project's data file open, or null.
inline std::unique_ptr<m7100::DataBuffer> OpenMeasurementRecords(m7100::ProjectAnalyser& project,
                                                                 const std::filesystem::path& projectFolder) {
  const ProjectItem* meas = LastMeasurementItem(project);
  if (meas == nullptr) return nullptr;
  std::unique_ptr<m7100::DataBuffer> buffer = m7100::CreateDataBufferForItem(meas, &project);
  if (buffer == nullptr || !buffer->Allocate(buffer->GetMeasDef().GetValueCount()) ||
      !buffer->OpenFile((projectFolder / "data").wstring(), std::wstring()))
    return nullptr;
  return buffer;
}

}  // namespace pm::test
