// The waveform-animation document, as the page reads it from a route project's extension,
// bound against a set of two time waveforms. No member of any type may throw out of the
// reader; a document that loads is saved and loaded again to the same model, parameters and
// bindings, and one that does not load leaves the animation empty.

#include <cstdint>
#include <cstdlib>
#include <json/json.h>

#include <memory>
#include <string>
#include <vector>

#include "buffers/DataBuffer.h"
#include "buffers/DataBufferFactory.h"
#include "core/io/JsonLayer.h"
#include "files/ProjectItem.h"
#include "fuzz/FuzzSupport.h"
#include "zep/WavAnimation.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::Quiet();
  return 0;
}

namespace {

std::unique_ptr<m7100::DataBuffer> TimeBuffer(std::uint32_t id) {
  ProjectItem item;
  item.MakeMeasurement();
  item.id = id;
  item.node.measurement.definition.SetType(kMeasTime);
  return m7100::CreateDataBufferForItem(&item, nullptr);
}

bool SameAnimation(const WavAnimation& a, const WavAnimation& b) {
  const AnimationParameters& p = a.GetParameters();
  const AnimationParameters& q = b.GetParameters();
  const auto same = [](double x, double y) { return x == y || (x != x && y != y); };
  return a.GetName() == b.GetName() && a.GetBufferIds() == b.GetBufferIds() && a.GetWaveforms() == b.GetWaveforms() &&
         a.GetModel().vertices.size() == b.GetModel().vertices.size() &&
         a.GetModel().dirs.size() == b.GetModel().dirs.size() && same(p.vibrationScale, q.vibrationScale) &&
         same(p.playbackSpeed, q.playbackSpeed);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::unique_ptr<m7100::DataBuffer> first = TimeBuffer(1);
  static const std::unique_ptr<m7100::DataBuffer> second = TimeBuffer(2);
  const std::vector<m7100::DataBuffer*> buffers = {first.get(), second.get()};
  Json::Value document;
  std::string errors;
  const char* text = reinterpret_cast<const char*>(data);
  if (!JsonParseRange(text, text + size, document, errors)) return 0;
  WavAnimation animation;
  if (!animation.LoadProjectWaveforms(document, buffers)) {
    if (!animation.GetBufferIds().empty() || !animation.GetWaveforms().empty() ||
        !animation.GetModel().vertices.empty())
      std::abort();
    return 0;
  }
  Json::Value saved(Json::objectValue);
  animation.SaveAnimationFile(saved);
  std::string compact;
  JsonToCompactString(saved, compact);
  Json::Value again;
  if (!JsonParseRange(compact.data(), compact.data() + compact.size(), again, errors)) std::abort();
  WavAnimation reloaded;
  if (!reloaded.LoadProjectWaveforms(again, buffers) || !SameAnimation(animation, reloaded)) std::abort();
  return 0;
}
