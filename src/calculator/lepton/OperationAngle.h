#pragma once
// The trigonometric functions and their inverses in three angle units (radians "_r",
// degrees "_o", grads "_g"), whose results near zero snap to exactly zero so that
// sin_o(180) shows 0 and not 1.2e-16; and the decimal logarithm, the second name of the
// natural logarithm and the real cube root. None of them can be differentiated.

#include "calculator/lepton/Operation.h"

namespace Lepton {

// The value of an angle-unit operation of that kind for the argument x.
double EvaluateAngleOperation(int kind, double x);

template <class Self, int Kind>
class AngleOperation : public KindedOperation<Self, Kind, 1> {
 public:
  double evaluate(const double* a, const VariableMap&) const override { return EvaluateAngleOperation(Kind, a[0]); }
};

class Operation::Sin_r final : public AngleOperation<Sin_r, SIN_R> {};
class Operation::Cos_r final : public AngleOperation<Cos_r, COS_R> {};
class Operation::Tan_r final : public AngleOperation<Tan_r, TAN_R> {};
class Operation::Cot_r final : public AngleOperation<Cot_r, COT_R> {};
class Operation::ASin_r final : public AngleOperation<ASin_r, ASIN_R> {};
class Operation::ACos_r final : public AngleOperation<ACos_r, ACOS_R> {};
class Operation::ATan_r final : public AngleOperation<ATan_r, ATAN_R> {};
class Operation::ACot_r final : public AngleOperation<ACot_r, ACOT_R> {};
class Operation::Sin_o final : public AngleOperation<Sin_o, SIN_O> {};
class Operation::Cos_o final : public AngleOperation<Cos_o, COS_O> {};
class Operation::Tan_o final : public AngleOperation<Tan_o, TAN_O> {};
class Operation::Cot_o final : public AngleOperation<Cot_o, COT_O> {};
class Operation::ASin_o final : public AngleOperation<ASin_o, ASIN_O> {};
class Operation::ACos_o final : public AngleOperation<ACos_o, ACOS_O> {};
class Operation::ATan_o final : public AngleOperation<ATan_o, ATAN_O> {};
class Operation::ACot_o final : public AngleOperation<ACot_o, ACOT_O> {};
class Operation::Sin_g final : public AngleOperation<Sin_g, SIN_G> {};
class Operation::Cos_g final : public AngleOperation<Cos_g, COS_G> {};
class Operation::Tan_g final : public AngleOperation<Tan_g, TAN_G> {};
class Operation::Cot_g final : public AngleOperation<Cot_g, COT_G> {};
class Operation::ASin_g final : public AngleOperation<ASin_g, ASIN_G> {};
class Operation::ACos_g final : public AngleOperation<ACos_g, ACOS_G> {};
class Operation::ATan_g final : public AngleOperation<ATan_g, ATAN_G> {};
class Operation::ACot_g final : public AngleOperation<ACot_g, ACOT_G> {};

class Operation::Log10 final : public KindedOperation<Log10, LOG10, 1> {
 public:
  double evaluate(const double* a, const VariableMap&) const override { return std::log10(a[0]); }
};

class Operation::Ln final : public KindedOperation<Ln, LN, 1> {
 public:
  double evaluate(const double* a, const VariableMap&) const override { return std::log(a[0]); }
};

// The real cube root: the calculator's user expects -2 from cbrt(-8).
class Operation::Cbrt final : public KindedOperation<Cbrt, CBRT, 1> {
 public:
  double evaluate(const double* a, const VariableMap&) const override { return std::cbrt(a[0]); }
};

}  // namespace Lepton
