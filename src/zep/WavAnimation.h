#pragma once
// The waveform animation: every measuring direction of the model plays one recorded time
// waveform, the value at time t being the sample at t wrapped around the record. The
// buffers belong to the route project's measurement set; the animation keeps their ids,
// so that a new set binds the same directions again. Bound buffers are read under their
// locks, as a measurement may be writing them.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "zep/Animation.h"

namespace m7100 {
class DataBuffer;
class DataBufferTime;
}  // namespace m7100

class WavAnimation : public Animation {
 public:
  WavAnimation() = default;
  ~WavAnimation() override = default;

  double GetValueAt(int pointId, double& time) override;
  double GetAmplitude(int pointId) override;
  void ClearData() override { waveforms_.clear(); }
  void OnModelLoaded() override {}

  // The document with its "dirs to buffers" bindings against the buffers of a set. A
  // document with a member of the wrong type (damaged or hand-edited) loads nothing: the
  // animation is left empty, false is returned and why is told.
  bool LoadProjectWaveforms(const Json::Value& document, const std::vector<m7100::DataBuffer*>& buffers,
                            std::string* why = nullptr);
  Json::Value& SaveAnimationFile(Json::Value& out) const;
  void BuildWaveformMap(const std::vector<m7100::DataBuffer*>& buffers);
  void AssignWaveform(std::uint32_t direction, m7100::DataBufferTime* buffer);
  // Whether every direction plays a buffer of the given first channel, and no other does.
  bool MatchesChannelMap(const std::map<std::uint32_t, int>& channels) const;
  void ClearAll();

  const std::map<std::uint32_t, m7100::DataBufferTime*>& GetWaveforms() const { return waveforms_; }
  const std::map<std::uint32_t, int>& GetBufferIds() const { return bufferIds_; }

 private:
  // The bound buffer, or null.
  m7100::DataBufferTime* Find(int pointId) const;

  std::map<std::uint32_t, m7100::DataBufferTime*> waveforms_;
  std::map<std::uint32_t, int> bufferIds_;
};
