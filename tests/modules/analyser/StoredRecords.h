#pragma once
// How many records of a measurement a project's data folder holds, read back by the project
// and buffer readers of the program, and one record stored beforehand.

#include <filesystem>
#include <memory>
#include <string>

#include "analyser/AnalyserFixture.h"
#include "analyser/AnalyzerCore.h"
#include "buffers/DataBuffer.h"
#include "buffers/DataBufferFactory.h"
#include "projects/ProjectAnalyser.h"

namespace pm::test {

inline std::size_t StoredRecords(const std::wstring& folder, const std::wstring& name, std::uint32_t id) {
  m7100::ProjectAnalyser project;
  if (project.Open(folder, name, true) != m7100::NoError) return 0;
  std::unique_ptr<m7100::DataBuffer> buffer = m7100::CreateDataBufferForItem(project.FindItem(id), &project);
  if (!buffer) return 0;
  buffer->OpenFile((std::filesystem::path(folder) / name / "data").wstring(), std::wstring());
  return buffer->GetIndex().Entries().size();
}

// Stores one record of a measurement of a place through the analyser core, as a measurement
// that was saved before.
inline void StoreOneRecord(const std::wstring& folder, const std::wstring& name, std::uint32_t placeId,
                           std::uint32_t id) {
  AnalyzerCore core;
  int code = 0;
  AnalyzerCore::MessageList messages;
  ASSERT_TRUE(core.OpenProjectByPath(folder.c_str(), name.c_str(), code, messages));
  ASSERT_TRUE(core.LoadSetById(placeId));
  for (auto& buffer : *core.GetActualSetItems()) {
    if (buffer->GetItem().id == id) GiveValues(*buffer, Time(3));
  }
  ASSERT_TRUE(core.SaveActualSet());
  core.CloseProject();
}

}  // namespace pm::test
