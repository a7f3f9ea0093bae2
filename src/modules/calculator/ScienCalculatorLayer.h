#pragma once
// The scientific calculator: the standard calculator with powers and roots, logarithms, the
// trigonometric functions and their inverses, parentheses, π and e, the exponent mark, the
// angle unit key and a memory with its line.

#include "modules/calculator/StdCalculatorLayer.h"

class ScienCalculatorLayer : public StdCalculatorLayer {
 public:
  ScienCalculatorLayer();
  ~ScienCalculatorLayer() override;

  float CreateKeypad() override;
  KeypadButton* GetAngleKey() const { return angleKey_; }

 private:
  void Angle();
  template <const char* Text, bool MayStart, bool MultiplyBefore>
  void AppendKey() {
    Run([this] { GetEngine().AppendToken(Text, MayStart, MultiplyBefore); });
  }
  template <const char* Name>
  void Function() {
    Run([this] { GetEngine().AppendFunction(Name); });
  }
  void Exponent() { Run([this] { GetEngine().AppendExponent(); }); }

  KeypadButton* angleKey_ = nullptr;
  FtionVoid<ScienCalculatorLayer> ftAngle_, ftSquare_, ftSin_, ftCos_, ftTan_, ftCot_, ftSqrt_, ftAsin_, ftAcos_,
      ftAtan_, ftAcot_, ftCube_, ftPower_, ftPowerOfTen_, ftExp_, ftOpen_, ftCbrt_, ftRoot_, ftLog_, ftLn_, ftClose_,
      ftExponent_, ftPi_, ftEuler_, ftReciprocal_;
};
