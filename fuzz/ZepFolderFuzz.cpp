// A ZEP project folder ("zep", "script", the data file, "mesh") opened as the ZEP page
// opens it: the settings, the items, the scan of the data file, every direction's record
// loaded and the record index built; the model read as the model window reads it.

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "zep/MeshModel.h"
#include "zep/Project.h"
#include "zep/Record.h"
#include "zep/ZepException.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::Quiet();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::vector<std::wstring> names = {L"zep", L"script", L"data/Data_00002.bin", L"mesh"};
  const std::wstring folder = fuzz::WriteScratchFolder(L"zep/P", fuzz::AsText(data, size), names);
  (void)MeshModel::TryLoadFile(zep::JoinMesh(folder));
  zep::Project project;
  try {
    project.Open(folder);
  } catch (const zep::Exception&) {
    return 0;
  }
  const MeasDef& def = project.GetMeasItem().node.measurement.definition;
  const int count = def.GetValueCount();
  if (count < 0 || count > 1 << 20) return 0;
  for (std::uint32_t direction : project.GetIdsWithData()) {
    std::unique_ptr<zep::Record> record;
    if (def.type == kMeasFrf) {
      record = std::make_unique<zep::RecordFresp>(static_cast<std::uint32_t>(count));
    } else {
      record = std::make_unique<zep::RecordOrda>(static_cast<std::uint32_t>(count));
    }
    record->GetMeasDef() = def;
    try {
      project.LoadRecord(direction, *record);
    } catch (const zep::Exception&) {
    }
  }
  try {
    (void)project.GetRecordIndex();
  } catch (const zep::Exception&) {
  }
  return 0;
}
