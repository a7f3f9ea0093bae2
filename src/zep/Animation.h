#pragma once
// An animated deflection shape: a named machine model, the vibration scale and playback
// speed (percent), and per-direction values over time that a subclass supplies. Shown
// by at most one view, which registers itself. Stored as a JSON document:
// {"model name": text, "model": model, "parameters": {"vibration scale", "playback speed"}}.

#include <string>
#include <vector>

#include "zep/MeshModel.h"

namespace Json {
class Value;
}

namespace zep {
class AnimationView;
}

struct AnimationParameters {
  double vibrationScale = 50.0;  // largest drawn deflection, percent of the model radius
  double playbackSpeed = 10.0;   // percent of real time; the sign gives the direction
};

struct Point3 {
  double x = 0.0;
  double y = 0.0;
  double z = 0.0;
};

// The mean of the vertices with finite coordinates; the origin when there are none.
Point3 FiniteCentroid(const std::vector<MeshVertex>& vertices);
// The largest finite distance of such a vertex from the centre; 0 when there is none.
double LargestFiniteDistance(const std::vector<MeshVertex>& vertices, const Point3& centre);

class Animation {
 public:
  Animation() = default;
  virtual ~Animation() = default;
  Animation(const Animation&) = delete;
  Animation& operator=(const Animation&) = delete;

  // The signed value of direction pointId at time seconds; the time may be replaced by
  // the one actually used.
  virtual double GetValueAt(int pointId, double& time) = 0;
  // Non-negative; 0 for a direction without data.
  virtual double GetAmplitude(int pointId) = 0;
  virtual void ClearData() = 0;
  virtual void OnModelLoaded() = 0;

  // Wrong JSON types raise the JSON library's error to the caller.
  void Load(const Json::Value& document);
  void SaveJson(Json::Value& document) const;
  void SetModel(const std::wstring& name, const MeshModel& model, const AnimationParameters& parameters);
  void SetParameters(const std::wstring& name, const AnimationParameters& parameters);
  void Refresh();
  void Clear();
  void SetWindow(zep::AnimationView* view) { view_ = view; }

  const MeshModel& GetModel() const { return model_; }
  const std::wstring& GetName() const { return name_; }
  const AnimationParameters& GetParameters() const { return parameters_; }

  // Over the vertices with finite coordinates; the origin when there are none.
  Point3 GetCentroid() const;
  // Largest distance of such a vertex from the centre; 1 when there is none or it is 0.
  double GetRadius(const Point3& centre) const;
  // Largest finite amplitude of the model's directions, from 0.
  double GetMaxAmplitude();
  // vibration scale / 100 * radius / largest amplitude; 0 without amplitude.
  double GetDeflectionFactor();
  double GetVibrationScaleFactor() const { return parameters_.vibrationScale / 100.0; }
  double GetSpeedFactor() const { return parameters_.playbackSpeed / 100.0; }

  void DecreaseVibrationScale();
  void IncreaseVibrationScale();
  void DecreaseSpeed();
  void IncreaseSpeed();

  // The "parameters" object: a member is taken only when it is a number.
  static AnimationParameters ReadParameters(const Json::Value& parameters);
  static void WriteParameters(const AnimationParameters& parameters, Json::Value& object);

 private:
  void TakeOver(const std::wstring& name, const MeshModel& model, const AnimationParameters& parameters);

  zep::AnimationView* view_ = nullptr;
  std::wstring name_;
  MeshModel model_;
  AnimationParameters parameters_;
};
