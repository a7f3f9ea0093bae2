/*
 * Turns a channel's kind code into two transforms that run in sequence, the unit transform first
 * and the level transform on its result. Init picks the settings the kind may use and leaves the
 * others null; the two factory functions read a null pointer as "setting not in force". The pair
 * keeps the source's pointers, not copies, so the values, units and settings must outlive it, and
 * values can be read only after Init.
 */
#include "analysis/transforms/ValueTransformPair.h"

#include <iterator>

#include "analysis/transforms/TransformIdentity.h"
#include "analysis/transforms/TransformLin1.h"
#include "analysis/transforms/TransformLog1.h"
#include "analysis/transforms/TransformPhase.h"
#include "datamodel/units/Unit.h"

namespace {

constexpr std::int32_t kScaleDecibel = 2;
constexpr int kDetectionRms = 3;

// These two live as long as the program, so the pair may keep plain pointers to them.
const m7100::Unit kDegreeUnit(31, m7100::kNoPrefix);
const m7100::Unit kHertzUnit(13, m7100::kNoPrefix);

// Which of the buffer's settings a kind uses.
enum class KindSettings { None, ScaleAndDetection, Detection, Degrees, Hertz };

KindSettings SettingsOfKind(std::int32_t kind) {
  switch (kind) {
    case 0: case 8: case 17: case 18: case 19:
      return KindSettings::None;
    case 7: case 11: case 12: case 22: case 23:
      return KindSettings::Detection;
    case 9:
      return KindSettings::Degrees;
    case 10:
      return KindSettings::Hertz;
    // A kind without a case of its own lands here and can be shown in decibels, so a kind that
    // must not be scaled needs its own case.
    default:  // 6, 20, 21 and every other kind
      return KindSettings::ScaleAndDetection;
  }
}

}  // namespace

std::unique_ptr<Transform> MakeUnitTransform(const m7100::Unit* storedUnit, const m7100::Unit* displayUnit,
                                             bool phase0To360) {
  if (storedUnit && displayUnit) {
    // Only the stored unit decides this, and an angle never reaches the linear conversion below,
    // even when the two units differ.
    if (storedUnit->GetQuantity() == m7100::QuantityAngle) {
      if (phase0To360) return std::make_unique<TransformPhase>();
      return std::make_unique<TransformIdentity>();
    }
    double factor = 1.0;
    double offset = 0.0;
    // The factor and offset count only when the conversion succeeds; otherwise the identity below
    // leaves the numbers in the stored unit.
    if (m7100::GetLinearUnitConversion(*storedUnit, *displayUnit, factor, offset))
      return std::make_unique<TransformLin1>(factor, offset);
  }
  return std::make_unique<TransformIdentity>();
}

std::unique_ptr<Transform> MakeLevelTransform(const m7100::Unit* displayUnit, const std::int32_t* scaleMode,
                                              const std::int32_t* detection) {
  // Decibels take precedence: the detection factor is then not applied. The reference is the
  // display unit's because the values arrive here already converted to it; with reference 1.0, a
  // value of 10 gives 20 dB.
  if (scaleMode && *scaleMode == kScaleDecibel)
    return std::make_unique<TransformLog1>(20.0, displayUnit ? displayUnit->GetDbReference() : 1.0);
  if (detection) {
    const double factor = AmplitudeModeFactor(kDetectionRms, *detection);
    if (factor != 1.0) return std::make_unique<TransformLin1>(factor, 0.0);
  }
  return std::make_unique<TransformIdentity>();
}

CString ChannelKindLabel(std::int32_t kind, const wchar_t* detectionName) {
  // The position in the table is the kind code, so the order must stay: kind 9 gives "P" and kind
  // 18 gives "Coh".
  static const wchar_t* const kLabels[] = {L"",    L"",    L"X",   L"Y",   L"A",     L"B",     L"A",    L"A",
                                           L"A",   L"P",   L"S",   L"Re",  L"Im",    L"Re",    L"Im",   L"Min",
                                           L"Max", L"dB",  L"Coh", L"Crest", L"Amin", L"Amax", L"Amin", L"Amax"};
  // This comes before the table lookup, so the empty entry at index 1 is not used.
  if (kind == 1) return CString(detectionName ? detectionName : L"Y");
  if (kind < 0 || kind >= static_cast<std::int32_t>(std::size(kLabels))) return CString();
  return CString(kLabels[kind]);
}

ValueTransformPair::ValueTransformPair()
    : unitTransform_(std::make_unique<TransformIdentity>()), levelTransform_(std::make_unique<TransformIdentity>()) {}

ValueTransformPair::~ValueTransformPair() = default;

void ValueTransformPair::Init(const ChannelValueSource& source, bool convert) {
  values_ = source.values;
  kind_ = source.kind;
  // Cleared first, so that a repeated Init keeps nothing from the channel before.
  scaleMode_ = nullptr;
  detection_ = nullptr;
  storedUnit_ = nullptr;
  displayUnit_ = nullptr;
  const KindSettings settings = SettingsOfKind(kind_);
  if (settings == KindSettings::ScaleAndDetection) scaleMode_ = source.scaleMode;
  if (settings == KindSettings::ScaleAndDetection || settings == KindSettings::Detection)
    detection_ = source.detection;
  if (settings == KindSettings::ScaleAndDetection || settings == KindSettings::Detection) {
    storedUnit_ = source.measurementUnit;
    displayUnit_ = source.displayUnit ? source.displayUnit : source.measurementUnit;
  } else if (settings == KindSettings::Degrees) {
    storedUnit_ = displayUnit_ = &kDegreeUnit;
  } else if (settings == KindSettings::Hertz) {
    storedUnit_ = displayUnit_ = &kHertzUnit;
  }
  if (!convert) {
    scaleMode_ = nullptr;
    detection_ = nullptr;
    // The unit text is made from the display unit, so it must name the unit the unconverted values
    // are in.
    displayUnit_ = storedUnit_;
    unitTransform_ = std::make_unique<TransformIdentity>();
    levelTransform_ = std::make_unique<TransformIdentity>();
    return;
  }
  unitTransform_ = MakeUnitTransform(storedUnit_, displayUnit_, source.phase0To360);
  levelTransform_ = MakeLevelTransform(displayUnit_, scaleMode_, detection_);
}

void ValueTransformPair::InitFromRecord(const ChannelValueSource& source, bool convert,
                                        const UnitTextMaker& makeUnitText) {
  // Init must come first: it decides the display unit, detection and scale mode that the unit text
  // is made from.
  Init(source, convert);
  kindText_ = ChannelKindLabel(kind_, source.detectionName);
  unitText_ = displayUnit_ && makeUnitText ? makeUnitText(*displayUnit_, detection_, scaleMode_) : CString();
}
