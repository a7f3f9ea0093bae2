#pragma once
// What the module pages' animation keys need of the waveform animation window: whether it
// animates, and its callback objects for the keys. The window itself comes with the ZEP
// module and implements this.

#include "controls/keys/Ftion.h"

namespace zep {

class AnimationWnd {
 public:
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

  virtual ~AnimationWnd() = default;
  virtual bool IsAnimating() const = 0;
  virtual Ftion& GetCallback(Callback which) = 0;
};

}  // namespace zep
