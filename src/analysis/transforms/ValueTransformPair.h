#pragma once
// One channel of a data buffer as the user sees it: the stored values through a unit
// transform (stored unit to display unit, or the phase range) and a level transform
// (decibels, or the buffer's amplitude detection), with the channel's kind label and unit
// text for column headers. The pair reads the values in place; the caller keeps them
// alive and holds the buffer's lock while it reads.

#include <cstdint>
#include <functional>
#include <memory>

#include "analysis/transforms/Transform.h"
#include "platform/base/CString.h"

namespace m7100 {
struct Unit;
}

// What a buffer says of one channel: its values, its kind code and the buffer's own
// settings (any may be missing). Which of the settings belong to the channel depends on
// the kind (ValueTransformPair::Init).
struct ChannelValueSource {
  const double* values = nullptr;
  std::int32_t kind = 0;
  const std::int32_t* scaleMode = nullptr;   // 2: decibels
  const std::int32_t* detection = nullptr;   // 1 peak, 2 peak-to-peak, 3 RMS
  const m7100::Unit* measurementUnit = nullptr;
  const m7100::Unit* displayUnit = nullptr;  // the buffer's; the measurement's when missing
  bool phase0To360 = false;                  // the global phase-range option is 0..360 degrees
  const wchar_t* detectionName = nullptr;    // the measurement's translated detection, for kind 1
};

// The unit text of a column header from the display unit and the settings the kind took
// (the display-text layer formats it).
using UnitTextMaker = std::function<CString(const m7100::Unit& displayUnit, const std::int32_t* detection,
                                            const std::int32_t* scaleMode)>;

// The unit transform: the phase range for an angle, else the linear conversion between
// the units, else the identity (also when a unit is missing).
std::unique_ptr<Transform> MakeUnitTransform(const m7100::Unit* storedUnit, const m7100::Unit* displayUnit,
                                             bool phase0To360);
// The level transform: 20 log10(x / reference of the display unit) for scale mode 2; else
// the factor from RMS to the detection when it is not 1; else the identity.
std::unique_ptr<Transform> MakeLevelTransform(const m7100::Unit* displayUnit, const std::int32_t* scaleMode,
                                              const std::int32_t* detection);

// The label of a channel kind in column headers; kind 1 takes the detection's translated
// name, "Y" without one; unknown kinds and 0 an empty text.
CString ChannelKindLabel(std::int32_t kind, const wchar_t* detectionName);

class ValueTransformPair {
 public:
  ValueTransformPair();
  ~ValueTransformPair();
  ValueTransformPair(const ValueTransformPair&) = delete;
  ValueTransformPair& operator=(const ValueTransformPair&) = delete;

  // Takes the settings that belong to the channel's kind and makes both transforms; with
  // convert false the values are shown as stored (both transforms the identity).
  void Init(const ChannelValueSource& source, bool convert);
  // Init, then the two header texts: the kind's label and, with a display unit, the unit
  // text that makeUnitText gives (empty without a display unit or a maker).
  void InitFromRecord(const ChannelValueSource& source, bool convert, const UnitTextMaker& makeUnitText);

  double GetValue(int index) const { return levelTransform_->Apply(unitTransform_->Apply(values_[index])); }
  double GetStoredValue(int index) const { return values_[index]; }
  double GetUnitValue(int index) const { return unitTransform_->Apply(values_[index]); }
  double TransformValue(double x) const { return levelTransform_->Apply(unitTransform_->Apply(x)); }
  double ApplyUnitTransform(double x) const { return unitTransform_->Apply(x); }
  double ApplyLevelTransform(double x) const { return levelTransform_->Apply(x); }

  const CString& GetKindText() const { return kindText_; }
  const CString& GetUnitText() const { return unitText_; }
  std::int32_t GetKind() const { return kind_; }
  const std::int32_t* GetScaleMode() const { return scaleMode_; }
  const std::int32_t* GetDetection() const { return detection_; }
  const m7100::Unit* GetStoredUnit() const { return storedUnit_; }
  const m7100::Unit* GetDisplayUnit() const { return displayUnit_; }

 private:
  const double* values_ = nullptr;
  std::int32_t kind_ = 0;
  const std::int32_t* scaleMode_ = nullptr;
  const std::int32_t* detection_ = nullptr;
  const m7100::Unit* storedUnit_ = nullptr;
  const m7100::Unit* displayUnit_ = nullptr;
  std::unique_ptr<Transform> unitTransform_;
  std::unique_ptr<Transform> levelTransform_;
  CString kindText_;
  CString unitText_;
};
