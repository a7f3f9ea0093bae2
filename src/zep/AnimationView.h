#pragma once
// What an animation needs of the window that shows it.

namespace zep {

class AnimationView {
 public:
  virtual ~AnimationView() = default;
  virtual void StopTimer() = 0;
  // Timer, time, selection and camera back to the model's.
  virtual void ResetView() = 0;
  // Fits the model into the view again (the margin follows the vibration scale).
  virtual void FitView() = 0;
};

}  // namespace zep
