/*
 * Holds the state of an animated deflection shape and computes how strongly and how fast it is
 * drawn. Load and SetModel both go through TakeOver, which replaces name, model and parameters
 * together, then informs the subclass and last the view. Amplitudes come from the subclass through
 * virtual calls, and GetDeflectionFactor relates them to the model's size. The view pointer may be
 * null, in which case the view calls are skipped.
 */
#include "zep/Animation.h"

#include <json/json.h>

#include <algorithm>
#include <cmath>

#include "platform/base/TextCodec.h"
#include "zep/AnimationView.h"

namespace {

// Upper bound for both the vibration scale and the playback speed, in percent.
constexpr double kScaleLimit = 1000.0;
constexpr double kMinScaleStep = 1.0;
constexpr double kMinSpeedStep = 0.001;

bool IsFinitePoint(const MeshVertex& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// A tenth of the current value, but at least the minimum. Without that minimum, repeated slowing
// would approach 0 without arriving, and a speed of 0 could not be raised again.
double SpeedStep(double magnitude) { return std::max(std::fabs(magnitude / 10.0), kMinSpeedStep); }
double ScaleStep(double scale) { return std::max(std::fabs(scale / 10.0), kMinScaleStep); }

}  // namespace

void Animation::Load(const Json::Value& document) {
  // Looking up a key in a JSON value that is neither an object nor null is an error in JsonCpp, so
  // other documents are read as three null members.
  const Json::Value& name = document.isObject() ? document["model name"] : Json::Value::nullSingleton();
  const Json::Value& model = document.isObject() ? document["model"] : Json::Value::nullSingleton();
  const Json::Value& parameters = document.isObject() ? document["parameters"] : Json::Value::nullSingleton();
  // All three arguments are built before TakeOver starts, so a JSON error leaves the current
  // animation unchanged.
  TakeOver(pm::Utf8ToWide(name.isNull() ? std::string() : name.asString()), MeshModel(model),
           ReadParameters(parameters));
}

void Animation::SaveJson(Json::Value& document) const {
  document["model name"] = pm::WideToUtf8(name_);
  model_.ToJson(document["model"]);
  WriteParameters(parameters_, document["parameters"]);
}

void Animation::SetModel(const std::wstring& name, const MeshModel& model, const AnimationParameters& parameters) {
  TakeOver(name, model, parameters);
}

void Animation::TakeOver(const std::wstring& name, const MeshModel& model, const AnimationParameters& parameters) {
  // The timer stops before the data is cleared, so no tick draws a half-replaced animation. The
  // subclass hook runs once the new model is in place, and the view is fitted last because it
  // depends on both.
  if (view_ != nullptr) view_->StopTimer();
  ClearData();
  name_ = name;
  model_ = model;
  parameters_ = parameters;
  OnModelLoaded();
  if (view_ != nullptr) {
    view_->ResetView();
    view_->FitView();
  }
}

void Animation::SetParameters(const std::wstring& name, const AnimationParameters& parameters) {
  // Must be compared before the assignment below. Only the scale affects the fitted margin, so a
  // new name or speed leaves the camera alone.
  const bool scaleChanged = parameters.vibrationScale != parameters_.vibrationScale;
  name_ = name;
  parameters_ = parameters;
  if (scaleChanged && view_ != nullptr) view_->FitView();
}

void Animation::Refresh() {
  OnModelLoaded();
  if (view_ != nullptr) {
    view_->ResetView();
    view_->FitView();
  }
}

// Drops the subclass's data only; name, model and parameters stay.
void Animation::Clear() {
  if (view_ != nullptr) view_->StopTimer();
  ClearData();
}

Point3 FiniteCentroid(const std::vector<MeshVertex>& vertices) {
  Point3 sum;
  std::size_t count = 0;
  for (const MeshVertex& v : vertices) {
    // A vertex with one bad coordinate is skipped whole, since a single NaN would spoil the sum.
    if (!IsFinitePoint(v)) continue;
    sum.x += v.x;
    sum.y += v.y;
    sum.z += v.z;
    ++count;
  }
  if (count == 0) return Point3();
  return {sum.x / count, sum.y / count, sum.z / count};
}

double LargestFiniteDistance(const std::vector<MeshVertex>& vertices, const Point3& centre) {
  double radius = 0.0;
  for (const MeshVertex& v : vertices) {
    if (!IsFinitePoint(v)) continue;
    const double d = std::sqrt((v.x - centre.x) * (v.x - centre.x) + (v.y - centre.y) * (v.y - centre.y) +
                               (v.z - centre.z) * (v.z - centre.z));
    // Finite coordinates can still overflow when squared, so the distance is tested again.
    if (std::isfinite(d)) radius = std::max(radius, d);
  }
  return radius;
}

Point3 Animation::GetCentroid() const { return FiniteCentroid(model_.vertices); }

double Animation::GetRadius(const Point3& centre) const {
  const double radius = LargestFiniteDistance(model_.vertices, centre);
  return radius > 0.0 ? radius : 1.0;
}

double Animation::GetMaxAmplitude() {
  double largest = 0.0;
  for (const MeshDirection& d : model_.dirs) {
    const double amplitude = GetAmplitude(d.id);
    if (std::isfinite(amplitude)) largest = std::max(largest, amplitude);
  }
  return largest;
}

double Animation::GetDeflectionFactor() {
  const double amplitude = GetMaxAmplitude();
  if (amplitude == 0.0) return 0.0;
  // With scale 50, radius 2 and largest amplitude 4 the factor is 0.5 * 2 / 4 = 0.25, so the
  // largest deflection is drawn as 1, half the radius.
  return GetVibrationScaleFactor() * GetRadius(GetCentroid()) / amplitude;
}

void Animation::DecreaseVibrationScale() {
  double& v = parameters_.vibrationScale;
  // From 50 the step is 5; from 5 it is the minimum of 1, giving 4. Increasing is no exact
  // inverse: 45 goes to 49.5.
  v = std::max(v - ScaleStep(v), 0.0);
}

void Animation::IncreaseVibrationScale() {
  double& v = parameters_.vibrationScale;
  v = std::min(v + ScaleStep(v), kScaleLimit);
}

void Animation::DecreaseSpeed() {
  double& s = parameters_.playbackSpeed;
  const double a = std::fabs(s);
  // The step works on the magnitude and the sign is put back, even on 0. A backward speed slowed
  // to -0.0 therefore runs backward again when increased.
  s = std::copysign(std::max(0.0, a - SpeedStep(a)), s);
}

void Animation::IncreaseSpeed() {
  double& s = parameters_.playbackSpeed;
  const double a = std::fabs(s);
  s = std::copysign(std::min(kScaleLimit, a + SpeedStep(a)), s);
}

AnimationParameters Animation::ReadParameters(const Json::Value& parameters) {
  AnimationParameters result;
  if (!parameters.isObject()) return result;
  // A missing member reads as null, which is not numeric, so the default stays.
  const Json::Value& scale = parameters["vibration scale"];
  const Json::Value& speed = parameters["playback speed"];
  if (scale.isNumeric()) result.vibrationScale = scale.asDouble();
  if (speed.isNumeric()) result.playbackSpeed = speed.asDouble();
  return result;
}

void Animation::WriteParameters(const AnimationParameters& parameters, Json::Value& object) {
  object["vibration scale"] = parameters.vibrationScale;
  object["playback speed"] = parameters.playbackSpeed;
}
