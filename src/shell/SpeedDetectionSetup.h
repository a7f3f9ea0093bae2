#pragma once
// The detection of a missing motor speed or line frequency before a measurement: the motor
// current measurement needs both, the KOVAN measurement the speed. When the definitions of
// the page's list lack a value, a short detection measurement runs first (a speed
// measurement, or a spectrum of the current for the line frequency and of a vibration
// channel for the speed); afterwards the user confirms a spectrum peak or types the value.
// User-interface thread only.

#include "controls/entry/TypedNumbers.h"
#include <memory>
#include <set>
#include <vector>

#include "buffers/DataBufferHolder.h"
#include "platform/base/CString.h"

class CNotifyWnd;
class MeasDef;
namespace m7100 {
class DataBuffer;
}

// One quantity: needed by the list, taken from the detection record (speed only), and the
// value in hertz (revolutions per second for the speed); 0 or less is missing.
struct DetectedValue {
  bool needed = false;
  bool measured = false;
  double value = 0.0;

  void Clear() { *this = DetectedValue(); }
};

using MeasList = std::vector<m7100::DataBuffer*>;

class SpeedDetectionSetup {
 public:
  SpeedDetectionSetup();
  ~SpeedDetectionSetup();
  SpeedDetectionSetup(const SpeedDetectionSetup&) = delete;
  SpeedDetectionSetup& operator=(const SpeedDetectionSetup&) = delete;

  // Decides what the list needs and builds the detection definitions and the notice.
  void Prepare(const MeasList& list, bool askSpeed, bool enterOnly, double givenSpeed);
  // The speed detection's buffer first, then the line frequency's; empty: nothing to measure.
  MeasList GetDefinitions();
  // After the detection measurement: both values, completed with the user where needed.
  void GetSettings(DetectedValue& speed, DetectedValue& lineFrequency);
  // The engine could not start the detection: its lines under the fitting caption.
  void ShowStartFailure(const std::vector<CString>& lines);

  CNotifyWnd* GetNotice() const { return notice_.get(); }
  const DetectedValue& GetSpeed() const { return speed_; }
  const DetectedValue& GetLineFrequency() const { return lineFrequency_; }

 private:
  void ShowNotice();
  void Resolve(bool isSpeed, DetectedValue& out);

  DetectedValue speed_;
  DetectedValue lineFrequency_;
  std::unique_ptr<DataBufferHolder> speedDetection_;
  std::unique_ptr<DataBufferHolder> lineDetection_;
  std::unique_ptr<CNotifyWnd> notice_;
};

// A typed speed or line frequency, in hertz: what the instrument's tacho and line inputs
// can follow (60 000 RPM at most).
inline constexpr NumberLimits kTypedSpeedLimitsHz{0.01, 1000.0, false};
// The typed entry of one value (speed or line frequency, shown in the configured unit);
// values outside kTypedSpeedLimitsHz are refused with their limit and asked again. Cancel
// leaves 0 and answers false.
bool EnterDetectedValue(bool isSpeed, DetectedValue& value, bool withWarning);
// The speed entry with the tacho hint, from and into speed (Hz).
bool AskSpeed(double& speed);

bool AnyItemIsKovan(const MeasList& list);
bool AnyItemNeedsSpeed(const MeasList& list);
bool AnyItemNeedsLineFrequency(const MeasList& list);
bool AnyItemNeedsDetection(const MeasList& list);

// The channel of a speed detection among the given ones, in their order: the first used
// channel whose sensor converts to velocity (with its integration order), else the first
// that converts to displacement (order 0, displacement set). Throws std::runtime_error
// when none does.
int FindDetectionChannel(const std::set<std::uint8_t>& channels, int& integrationOrder, bool& displacement);
int FindDetectionChannel(const std::vector<std::uint8_t>& channels, int& integrationOrder, bool& displacement);

// The 0-800 Hz, 800-line, one-average spectrum of the detections, on the current of the
// first MCA measurement with an unset supply frequency whose first channel carries a current
// sensor; "Improper sensor" and false when none does.
bool PrepareLineFrequencyDetection(const MeasList& list, MeasDef& def, std::vector<CString>& messages);
// The same spectrum on the best vibration channel of the list, in velocity (or
// displacement); "Improper sensor" and false when there is none.
bool PrepareKovanSpeedDetection(const MeasList& list, MeasDef& def, std::vector<CString>& messages);
