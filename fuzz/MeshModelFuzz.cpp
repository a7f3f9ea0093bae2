// A machine model file read by both loaders. A model that loads is written and read
// again: the lists keep their lengths, order and values (angles up to the rounding of
// their conversion to degrees), and so does the saved view.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <json/json.h>

#include <string>

#include "core/fs/UtilsError.h"
#include "core/io/JsonLayer.h"
#include "core/log/Ret.h"
#include "fuzz/FuzzSupport.h"
#include "zep/MeshModel.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::Quiet();
  return 0;
}

namespace {

// Exactly equal, NaN matching NaN.
bool Same(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

// Equal up to the rounding of angles that went through degrees.
bool Near(double a, double b) {
  if (Same(a, b)) return true;
  if (!std::isfinite(a) || !std::isfinite(b)) return false;
  const double difference = std::fabs(a - b);
  return difference <= 1e-12 * std::fmax(std::fabs(a), std::fabs(b)) || difference < 1e-300;
}

bool SameModel(const MeshModel& a, const MeshModel& b, bool anglesExact) {
  if (a.vertices.size() != b.vertices.size() || a.edges.size() != b.edges.size() || a.dirs.size() != b.dirs.size())
    return false;
  for (std::size_t i = 0; i < a.vertices.size(); ++i) {
    const MeshVertex& u = a.vertices[i];
    const MeshVertex& v = b.vertices[i];
    if (u.id != v.id || !Same(u.x, v.x) || !Same(u.y, v.y) || !Same(u.z, v.z)) return false;
  }
  for (std::size_t i = 0; i < a.edges.size(); ++i)
    if (a.edges[i].a != b.edges[i].a || a.edges[i].b != b.edges[i].b) return false;
  const auto angle = [anglesExact](double x, double y) { return anglesExact ? Same(x, y) : Near(x, y); };
  for (std::size_t i = 0; i < a.dirs.size(); ++i) {
    const MeshDirection& u = a.dirs[i];
    const MeshDirection& v = b.dirs[i];
    if (u.id != v.id || u.vert_id != v.vert_id || !angle(u.azim, v.azim) || !angle(u.elev, v.elev)) return false;
  }
  return a.hasCamera == b.hasCamera && Same(a.azimuth, b.azimuth) && Same(a.elevation, b.elevation) &&
         Same(a.scale, b.scale) && Same(a.shift_x, b.shift_x) && Same(a.shift_y, b.shift_y);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::wstring path = fuzz::WriteScratchFile(L"model", fuzz::AsText(data, size));
  const MeshModel tried = MeshModel::TryLoadFile(path);
  bool loaded = true;
  try {
    const MeshModel model = MeshModel::LoadFile(path);
    if (!SameModel(model, tried, true)) std::abort();
  } catch (const utils::UtilsError&) {
    loaded = false;
  }
  if (!loaded) return 0;
  Json::Value written;
  tried.ToJson(written);
  // Saved and loaded through the JSON layer, as an animation document is.
  const std::wstring saved = fuzz::WriteScratchFile(L"saved", "");
  if (JsonSaveFile(saved.c_str(), written) != m7100::NoError) std::abort();
  if (!SameModel(MeshModel::LoadFile(saved), tried, false)) std::abort();
  return 0;
}
