#pragma once
// The operations of the expression library: one operation object sits in every node of
// an expression tree and says what the node computes. The core table (constants,
// variables, user functions, arithmetic and the radian functions) is declared here; the
// angle-unit family and the last three functions in OperationAngle.h; every derivative in
// OperationDerivatives.cpp.

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "calculator/lepton/ExprNode.h"

namespace Lepton {

class UserFunction;

using VariableMap = std::map<std::string, double>;

class Operation {
 public:
  // Kind numbers, unique per class.
  enum Id {
    CONSTANT, VARIABLE, CUSTOM, ADD, SUBTRACT, MULTIPLY, DIVIDE, POWER, PRIOR_POWER, ROOT, NEGATE,
    SQRT, EXP, LOG, SIN, COS, SEC, CSC, TAN, COT, ASIN, ACOS, ATAN, SINH, COSH, TANH, ERF, ERFC,
    STEP, DELTA, SQUARE, CUBE, RECIPROCAL, ADD_CONSTANT, MULTIPLY_CONSTANT, POWER_CONSTANT, MIN,
    MAX, ABS,
    SIN_R, COS_R, TAN_R, COT_R, ASIN_R, ACOS_R, ATAN_R, ACOT_R,
    SIN_O, COS_O, TAN_O, COT_O, ASIN_O, ACOS_O, ATAN_O, ACOT_O,
    SIN_G, COS_G, TAN_G, COT_G, ASIN_G, ACOS_G, ATAN_G, ACOT_G,
    LOG10, LN, CBRT,
    KIND_COUNT
  };

  virtual ~Operation() = default;
  virtual std::string getText() const = 0;
  virtual int getKind() const = 0;
  virtual int getArgumentCount() const = 0;
  // A new, equal operation owned by the caller.
  virtual Operation* copy() const = 0;
  // args holds one value per child, in child order.
  virtual double evaluate(const double* args, const VariableMap& variables) const = 0;
  // The derivative of this operation applied to the children, as a new tree. The children's
  // derivatives are handed over (each is used once), so deep trees are not copied per level.
  virtual ExprNode derive(const std::vector<ExprNode>& children, std::vector<ExprNode> childDerivs,
                          const std::string& variable) const = 0;
  virtual bool isInfix() const { return false; }
  virtual bool isCommutative() const { return false; }
  virtual bool operator!=(const Operation& other) const { return other.getKind() != getKind(); }
  bool operator==(const Operation& other) const { return !(*this != other); }

  class Constant;
  class Variable;
  class Custom;
  class Add;
  class Subtract;
  class Multiply;
  class Divide;
  class Power;
  class PriorPower;
  class Root;
  class Negate;
  class Sqrt;
  class Exp;
  class Log;
  class Sin;
  class Cos;
  class Sec;
  class Csc;
  class Tan;
  class Cot;
  class Asin;
  class Acos;
  class Atan;
  class Sinh;
  class Cosh;
  class Tanh;
  class Erf;
  class Erfc;
  class Step;
  class Delta;
  class Square;
  class Cube;
  class Reciprocal;
  class AddConstant;
  class MultiplyConstant;
  class PowerConstant;
  class Min;
  class Max;
  class Abs;
  class Sin_r;
  class Cos_r;
  class Tan_r;
  class Cot_r;
  class ASin_r;
  class ACos_r;
  class ATan_r;
  class ACot_r;
  class Sin_o;
  class Cos_o;
  class Tan_o;
  class Cot_o;
  class ASin_o;
  class ACos_o;
  class ATan_o;
  class ACot_o;
  class Sin_g;
  class Cos_g;
  class Tan_g;
  class Cot_g;
  class ASin_g;
  class ACos_g;
  class ATan_g;
  class ACot_g;
  class Log10;
  class Ln;
  class Cbrt;
};

// A function supplied by a caller of the parser.
class UserFunction {
 public:
  virtual ~UserFunction() = default;
  virtual int getArgumentCount() const = 0;
  virtual double evaluate(const double* arguments) const = 0;
  virtual double evaluateDerivative(const double* arguments, const int* derivOrder) const = 0;
  virtual UserFunction* copy() const = 0;
};

// The fixed text of an operation kind ("+", "sqrt", "sin_o"); empty for the kinds whose
// text comes from their data.
const char* OperationKindText(int kind);
// A new operation of a kind without data of its own; null for Constant, Variable, Custom and
// the three constant-carrying kinds.
Operation* MakeOperationOfKind(int kind);
// The derivative tree of one operation applied to its children (one place for all kinds).
ExprNode DeriveOperation(const Operation& operation, const std::vector<ExprNode>& children,
                         std::vector<ExprNode> childDerivs, const std::string& variable);
// The value of a variable in the map; throws "No value specified for variable <name>".
double VariableValue(const VariableMap& variables, const std::string& name);
// The text a default output stream writes for a double (six significant digits).
std::string DefaultNumberText(double value);

// What every operation class shares: its kind, its argument count, its copy, its fixed text
// and its derivative.
template <class Self, int Kind, int Arguments>
class KindedOperation : public Operation {
 public:
  std::string getText() const override { return OperationKindText(Kind); }
  int getKind() const override { return Kind; }
  int getArgumentCount() const override { return Arguments; }
  Operation* copy() const override { return new Self(static_cast<const Self&>(*this)); }
  ExprNode derive(const std::vector<ExprNode>& children, std::vector<ExprNode> childDerivs,
                  const std::string& variable) const override {
    return DeriveOperation(*this, children, std::move(childDerivs), variable);
  }
};

class Operation::Constant final : public KindedOperation<Constant, CONSTANT, 0> {
 public:
  explicit Constant(double value) : value_(value) {}
  std::string getText() const override { return DefaultNumberText(value_); }
  double evaluate(const double*, const VariableMap&) const override { return value_; }
  bool operator!=(const Operation& other) const override;
  double getValue() const { return value_; }

 private:
  double value_;
};

class Operation::Variable final : public KindedOperation<Variable, VARIABLE, 0> {
 public:
  explicit Variable(std::string name) : name_(std::move(name)) {}
  std::string getText() const override { return name_; }
  double evaluate(const double*, const VariableMap& variables) const override;
  bool operator!=(const Operation& other) const override;
  const std::string& getName() const { return name_; }

 private:
  std::string name_;
};

class Operation::Custom final : public Operation {
 public:
  // Copies the function object.
  Custom(std::string name, const UserFunction* function);
  Custom(const Custom& base, int derivIndex);  // base's derivative by one more argument order
  Custom(const Custom& other);
  Custom& operator=(const Custom&) = delete;
  std::string getText() const override { return name_; }
  int getKind() const override { return CUSTOM; }
  int getArgumentCount() const override { return static_cast<int>(derivOrder_.size()); }
  Operation* copy() const override { return new Custom(*this); }
  double evaluate(const double* args, const VariableMap&) const override;
  ExprNode derive(const std::vector<ExprNode>& children, std::vector<ExprNode> childDerivs,
                  const std::string& variable) const override;
  bool operator!=(const Operation& other) const override;
  const std::string& getName() const { return name_; }
  bool isDerivative() const { return isDerivative_; }
  const std::vector<int>& getDerivOrder() const { return derivOrder_; }

 private:
  std::string name_;
  std::unique_ptr<UserFunction> function_;
  bool isDerivative_ = false;
  std::vector<int> derivOrder_;
};

class Operation::Add final : public KindedOperation<Add, ADD, 2> {
 public:
  double evaluate(const double* a, const VariableMap&) const override { return a[0] + a[1]; }
  bool isInfix() const override { return true; }
  bool isCommutative() const override { return true; }
};

class Operation::Subtract final : public KindedOperation<Subtract, SUBTRACT, 2> {
 public:
  double evaluate(const double* a, const VariableMap&) const override { return a[0] - a[1]; }
  bool isInfix() const override { return true; }
};

class Operation::Multiply final : public KindedOperation<Multiply, MULTIPLY, 2> {
 public:
  double evaluate(const double* a, const VariableMap&) const override { return a[0] * a[1]; }
  bool isInfix() const override { return true; }
  bool isCommutative() const override { return true; }
};

class Operation::Divide final : public KindedOperation<Divide, DIVIDE, 2> {
 public:
  double evaluate(const double* a, const VariableMap&) const override { return a[0] / a[1]; }
  bool isInfix() const override { return true; }
};

class Operation::Power final : public KindedOperation<Power, POWER, 2> {
 public:
  double evaluate(const double* a, const VariableMap&) const override { return std::pow(a[0], a[1]); }
  bool isInfix() const override { return true; }
};

// The power operator that binds tighter than every other, the unary minus included.
class Operation::PriorPower final : public KindedOperation<PriorPower, PRIOR_POWER, 2> {
 public:
  double evaluate(const double* a, const VariableMap&) const override { return std::pow(a[0], a[1]); }
  bool isInfix() const override { return true; }
};

// a@b: the a-th root of b. An odd integer order of a negative radicand gives the real root.
class Operation::Root final : public KindedOperation<Root, ROOT, 2> {
 public:
  double evaluate(const double* a, const VariableMap&) const override;
  bool isInfix() const override { return true; }
};

class Operation::Negate final : public KindedOperation<Negate, NEGATE, 1> {
 public:
  double evaluate(const double* a, const VariableMap&) const override { return -a[0]; }
};

class Operation::Sqrt final : public KindedOperation<Sqrt, SQRT, 1> {
 public:
  double evaluate(const double* a, const VariableMap&) const override { return std::sqrt(a[0]); }
};

class Operation::Exp final : public KindedOperation<Exp, EXP, 1> {
 public:
  double evaluate(const double* a, const VariableMap&) const override { return std::exp(a[0]); }
};

class Operation::Log final : public KindedOperation<Log, LOG, 1> {
 public:
  double evaluate(const double* a, const VariableMap&) const override { return std::log(a[0]); }
};

class Operation::Sin final : public KindedOperation<Sin, SIN, 1> {
 public:
  double evaluate(const double* a, const VariableMap&) const override { return std::sin(a[0]); }
};

class Operation::Cos final : public KindedOperation<Cos, COS, 1> {
 public:
  double evaluate(const double* a, const VariableMap&) const override { return std::cos(a[0]); }
};

class Operation::Sec final : public KindedOperation<Sec, SEC, 1> {
 public:
  double evaluate(const double* a, const VariableMap&) const override { return 1.0 / std::cos(a[0]); }
};

class Operation::Csc final : public KindedOperation<Csc, CSC, 1> {
 public:
  double evaluate(const double* a, const VariableMap&) const override { return 1.0 / std::sin(a[0]); }
};

class Operation::Tan final : public KindedOperation<Tan, TAN, 1> {
 public:
  double evaluate(const double* a, const VariableMap&) const override { return std::tan(a[0]); }
};

class Operation::Cot final : public KindedOperation<Cot, COT, 1> {
 public:
  double evaluate(const double* a, const VariableMap&) const override { return 1.0 / std::tan(a[0]); }
};

class Operation::Asin final : public KindedOperation<Asin, ASIN, 1> {
 public:
  double evaluate(const double* a, const VariableMap&) const override { return std::asin(a[0]); }
};

class Operation::Acos final : public KindedOperation<Acos, ACOS, 1> {
 public:
  double evaluate(const double* a, const VariableMap&) const override { return std::acos(a[0]); }
};

class Operation::Atan final : public KindedOperation<Atan, ATAN, 1> {
 public:
  double evaluate(const double* a, const VariableMap&) const override { return std::atan(a[0]); }
};

class Operation::Sinh final : public KindedOperation<Sinh, SINH, 1> {
 public:
  double evaluate(const double* a, const VariableMap&) const override { return std::sinh(a[0]); }
};

class Operation::Cosh final : public KindedOperation<Cosh, COSH, 1> {
 public:
  double evaluate(const double* a, const VariableMap&) const override { return std::cosh(a[0]); }
};

class Operation::Tanh final : public KindedOperation<Tanh, TANH, 1> {
 public:
  double evaluate(const double* a, const VariableMap&) const override { return std::tanh(a[0]); }
};

class Operation::Erf final : public KindedOperation<Erf, ERF, 1> {
 public:
  double evaluate(const double* a, const VariableMap&) const override { return std::erf(a[0]); }
};

class Operation::Erfc final : public KindedOperation<Erfc, ERFC, 1> {
 public:
  double evaluate(const double* a, const VariableMap&) const override { return std::erfc(a[0]); }
};

// NaN compares false, so it gives 0.
class Operation::Step final : public KindedOperation<Step, STEP, 1> {
 public:
  double evaluate(const double* a, const VariableMap&) const override { return a[0] >= 0.0 ? 1.0 : 0.0; }
};

class Operation::Delta final : public KindedOperation<Delta, DELTA, 1> {
 public:
  double evaluate(const double* a, const VariableMap&) const override { return a[0] == 0.0 ? 1.0 : 0.0; }
};

class Operation::Square final : public KindedOperation<Square, SQUARE, 1> {
 public:
  double evaluate(const double* a, const VariableMap&) const override { return a[0] * a[0]; }
};

class Operation::Cube final : public KindedOperation<Cube, CUBE, 1> {
 public:
  double evaluate(const double* a, const VariableMap&) const override { return a[0] * a[0] * a[0]; }
};

class Operation::Reciprocal final : public KindedOperation<Reciprocal, RECIPROCAL, 1> {
 public:
  double evaluate(const double* a, const VariableMap&) const override { return 1.0 / a[0]; }
};

class Operation::AddConstant final : public KindedOperation<AddConstant, ADD_CONSTANT, 1> {
 public:
  explicit AddConstant(double value) : value_(value) {}
  std::string getText() const override { return DefaultNumberText(value_) + "+"; }
  double evaluate(const double* a, const VariableMap&) const override { return value_ + a[0]; }
  bool operator!=(const Operation& other) const override;
  double getValue() const { return value_; }

 private:
  double value_;
};

class Operation::MultiplyConstant final : public KindedOperation<MultiplyConstant, MULTIPLY_CONSTANT, 1> {
 public:
  explicit MultiplyConstant(double value) : value_(value) {}
  std::string getText() const override { return DefaultNumberText(value_) + "*"; }
  double evaluate(const double* a, const VariableMap&) const override { return value_ * a[0]; }
  bool operator!=(const Operation& other) const override;
  double getValue() const { return value_; }

 private:
  double value_;
};

// x to a fixed power; integral powers of magnitude below 2^31 by repeated squaring.
class Operation::PowerConstant final : public KindedOperation<PowerConstant, POWER_CONSTANT, 1> {
 public:
  explicit PowerConstant(double value);
  std::string getText() const override;
  double evaluate(const double* a, const VariableMap&) const override;
  bool isInfix() const override { return true; }
  bool operator!=(const Operation& other) const override;
  double getValue() const { return value_; }

 private:
  double value_;
  long long intValue_ = 0;
  bool isIntPower_ = false;
};

// With a NaN among the arguments Min and Max give their first argument.
class Operation::Min final : public KindedOperation<Min, MIN, 2> {
 public:
  double evaluate(const double* a, const VariableMap&) const override { return a[0] > a[1] ? a[1] : a[0]; }
};

class Operation::Max final : public KindedOperation<Max, MAX, 2> {
 public:
  double evaluate(const double* a, const VariableMap&) const override { return a[1] > a[0] ? a[1] : a[0]; }
};

class Operation::Abs final : public KindedOperation<Abs, ABS, 1> {
 public:
  double evaluate(const double* a, const VariableMap&) const override { return std::fabs(a[0]); }
};

}  // namespace Lepton
