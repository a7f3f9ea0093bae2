#pragma once
// The view of an animation: its machine model with the vertices moved by the animation's
// values over a running time. The four arrow keys zoom, move or rotate the view or change
// the vibration scale and the playback speed, by the arrow mode; a legend shows the two
// parameters; a time listener hears every change of the time (the waveform page moves its
// cursor with it). The window registers with the animation while it lives, and the
// animation must outlive it.

#include <array>
#include <functional>
#include <memory>

#include "controls/keys/Ftion.h"
#include "zep/AnimationView.h"
#include "zep/Record.h"
#include "zepview/ModelView.h"

class Animation;

namespace Tools {
class Table;
}

namespace zep {

class AnimationWnd : public ModelView, public AnimationView {
 public:
  // The soft keys' commands, by GetCallback.
  enum Callback {
    kFit, kStartAnimation, kStopAnimation,
    kZoomIn, kZoomOut,              // the scroll pair "Zoom"
    kMoveUp, kMoveDown,             // the scroll pair "Move"
    kRotateUp, kRotateDown,         // the scroll pair "Rotate"
    kMoveLeft, kMoveRight,          // the step pair "Move"
    kRotateLeft, kRotateRight,      // the step pair "Rotate"
    kSpeedUp, kSpeedDown,           // key mode 2
    kScaleUp, kScaleDown,
    kCallbackCount
  };
  enum ArrowMode { kZoomMode = 0, kMoveMode = 1, kRotateMode = 2, kScaleSpeedMode = 3, kArrowModeCount = 4 };

  static constexpr UINT_PTR kAnimationTimer = 1;
  static constexpr UINT kAnimationPeriodMs = 50;

  using TimeListener = std::function<void(double)>;

  // A visible child (clipping its siblings) of the parent at the rectangle, registered
  // with the animation, showing its model from the saved camera or along the y axis.
  AnimationWnd(CWnd* parent, const RECT& rect, Animation* animation);
  ~AnimationWnd() override;

  // Timer, time, selection and camera back to the model's; no repaint, no listener call.
  void Reset();
  // Fits the model with room for the largest deflection and the labels.
  void FitModel();
  bool Fit();
  bool StartStopAnimation();
  void RestartTimer();
  void StopAnimation();
  void SetTime(double t);
  void NotifyTime();
  void SetTimeListener(TimeListener listener) { listener_ = std::move(listener); }
  double GetSpeedFactor() const;
  void SetRecordIndex(const RecordMap& map);
  const RecordMap& GetRecordIndex() const { return records_; }

  bool NextArrowMode();
  int GetArrowMode() const { return arrowMode_; }
  bool OnArrowUp();
  bool OnArrowDown();
  bool OnArrowLeft();
  bool OnArrowRight();
  bool OnOtherKey() { return false; }
  // The function buttons and key-group labels of the arrow mode (page 0 of the panel).
  void SetupButtons();
  void SetShowLegend(bool on) { showLegend_ = on; }
  bool GetShowLegend() const { return showLegend_; }
  // The legend's rows: label, number and unit of the playback speed and the vibration
  // scale.
  void BuildLegend(Tools::Table& table) const;

  Ftion& GetCallback(Callback which) { return *callbacks_[static_cast<std::size_t>(which)]; }

  // The selection under the names the waveform page uses.
  bool SelectNextIdOfName() { return SelectPointRight(); }
  bool SelectPreviousIdOfName() { return SelectPointLeft(); }
  bool SelectNextName() { return SelectPointDown(); }
  bool SelectPreviousName() { return SelectPointUp(); }

  double GetDeflectionFactor() override;
  const MeshModel& Model() const override;

  // The animation's side.
  void StopTimer() override { KillAnimationTimer(); }
  void ResetView() override { Reset(); }
  void FitView() override { FitModel(); }

 protected:
  double GetDirectionValue(const MeshDirection& direction) override;
  CFont* TextFont() const override { return textFont_; }
  POINT AxesOrigin(CDC* dc, const CRect& client) const override;
  void DrawAdditions(CDC* dc, const CRect& client) override;
  void OnTimer(UINT_PTR id) override;

 private:
  // The commands of the soft keys.
  void ZoomIn();
  void ZoomOut();
  void MoveUp();
  void MoveDown();
  void MoveLeft();
  void MoveRight();
  void RotateUp();
  void RotateDown();
  void RotateLeft();
  void RotateRight();
  void ScaleUp();
  void ScaleDown();
  void SpeedUp();
  void SpeedDown();
  // Runs a change of the animation's parameters and repaints.
  void ChangeAnimation(void (Animation::*change)());
  void StartTimer();

  Animation* animation_;
  DWORD lastTick_ = 0;
  TimeListener listener_;
  int arrowMode_ = kZoomMode;
  CFont* textFont_;
  CFont* legendFont_;
  bool showLegend_ = false;
  RecordMap records_;
  std::array<std::unique_ptr<Ftion>, kCallbackCount> callbacks_;
};

}  // namespace zep
