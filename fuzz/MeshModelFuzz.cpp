// A machine model file read by both loaders. A model that loads is written and read
// again: the lists keep their lengths and order.

#include <cstdint>
#include <cstdlib>
#include <json/json.h>

#include "core/fs/UtilsError.h"
#include "fuzz/FuzzSupport.h"
#include "zep/MeshModel.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::Quiet();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::wstring path = fuzz::WriteScratchFile(L"model", fuzz::AsText(data, size));
  const MeshModel tried = MeshModel::TryLoadFile(path);
  bool loaded = true;
  try {
    const MeshModel model = MeshModel::LoadFile(path);
    if (!(model == tried)) std::abort();
  } catch (const utils::UtilsError&) {
    loaded = false;
  }
  if (!loaded) return 0;
  Json::Value written;
  tried.ToJson(written);
  const MeshModel again(written);
  if (again.vertices.size() != tried.vertices.size() || again.edges.size() != tried.edges.size() ||
      again.dirs.size() != tried.dirs.size()) {
    std::abort();
  }
  for (std::size_t i = 0; i < tried.vertices.size(); ++i)
    if (again.vertices[i].id != tried.vertices[i].id) std::abort();
  return 0;
}
