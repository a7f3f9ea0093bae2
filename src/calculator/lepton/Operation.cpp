/*
 * Turns kind numbers into texts and operation objects, and defines how several operations compare
 * and evaluate. The parser finds a function's kind through the texts of OperationKindText and gets
 * its object from MakeOperationOfKind. During evaluation an operation receives its argument values
 * as an array in child order, and variables come from a map by name. Comparison checks the kind
 * before it casts and looks at a value or name, a rule that new operations with data must follow
 * too.
 */
#include "calculator/lepton/Operation.h"

#include <locale>
#include <sstream>

#include "calculator/lepton/Exception.h"
#include "calculator/lepton/OperationAngle.h"

namespace Lepton {

namespace {

// Indexed by kind, so the entries must stay in the order of the enum. An entry missing at the end
// would compile and leave a null pointer. The parser's function table is filled from these texts,
// so changing one changes what users can type.
constexpr const char* kKindTexts[Operation::KIND_COUNT] = {
    "", "", "", "+", "-", "*", "/", "^", ">", "@", "-",
    "sqrt", "exp", "log", "sin", "cos", "sec", "csc", "tan", "cot", "asin", "acos", "atan",
    "sinh", "cosh", "tanh", "erf", "erfc", "step", "delta", "square", "cube", "recip",
    "", "", "", "min", "max", "abs",
    "sin_r", "cos_r", "tan_r", "cot_r", "asin_r", "acos_r", "atan_r", "acot_r",
    "sin_o", "cos_o", "tan_o", "cot_o", "asin_o", "acos_o", "atan_o", "acot_o",
    "sin_g", "cos_g", "tan_g", "cot_g", "asin_g", "acos_g", "atan_g", "acot_g",
    "log10", "ln", "cbrt",
};

// Only the same class with the same value is equal; a NaN value never is.
template <class T>
bool ValueDiffers(const T& self, const Operation& other) {
  // The cast below is valid only because the kinds match. This also keeps an AddConstant of 2
  // apart from a MultiplyConstant of 2.
  if (other.getKind() != self.getKind()) return true;
  return static_cast<const T&>(other).getValue() != self.getValue();
}

}  // namespace

const char* OperationKindText(int kind) {
  // A kind out of range gives an empty text, so the result is never a null pointer for a filled
  // table.
  return kind >= 0 && kind < Operation::KIND_COUNT ? kKindTexts[kind] : "";
}

std::string DefaultNumberText(double value) {
  std::ostringstream stream;
  // The classic locale always writes a decimal point, whatever the program's global locale is. The
  // stream's default precision keeps six significant digits: 1234567 gives "1.23457e+06".
  stream.imbue(std::locale::classic());
  stream << value;
  return stream.str();
}

// The caller owns the new object. Kinds that need a value or a name, such as CONSTANT, VARIABLE
// and CUSTOM, are not built here and return null, so callers must be ready for that.
Operation* MakeOperationOfKind(int kind) {
  using O = Operation;
  switch (kind) {
    case O::ADD: return new O::Add();
    case O::SUBTRACT: return new O::Subtract();
    case O::MULTIPLY: return new O::Multiply();
    case O::DIVIDE: return new O::Divide();
    case O::POWER: return new O::Power();
    case O::PRIOR_POWER: return new O::PriorPower();
    case O::ROOT: return new O::Root();
    case O::NEGATE: return new O::Negate();
    case O::SQRT: return new O::Sqrt();
    case O::EXP: return new O::Exp();
    case O::LOG: return new O::Log();
    case O::SIN: return new O::Sin();
    case O::COS: return new O::Cos();
    case O::SEC: return new O::Sec();
    case O::CSC: return new O::Csc();
    case O::TAN: return new O::Tan();
    case O::COT: return new O::Cot();
    case O::ASIN: return new O::Asin();
    case O::ACOS: return new O::Acos();
    case O::ATAN: return new O::Atan();
    case O::SINH: return new O::Sinh();
    case O::COSH: return new O::Cosh();
    case O::TANH: return new O::Tanh();
    case O::ERF: return new O::Erf();
    case O::ERFC: return new O::Erfc();
    case O::STEP: return new O::Step();
    case O::DELTA: return new O::Delta();
    case O::SQUARE: return new O::Square();
    case O::CUBE: return new O::Cube();
    case O::RECIPROCAL: return new O::Reciprocal();
    case O::MIN: return new O::Min();
    case O::MAX: return new O::Max();
    case O::ABS: return new O::Abs();
    case O::SIN_R: return new O::Sin_r();
    case O::COS_R: return new O::Cos_r();
    case O::TAN_R: return new O::Tan_r();
    case O::COT_R: return new O::Cot_r();
    case O::ASIN_R: return new O::ASin_r();
    case O::ACOS_R: return new O::ACos_r();
    case O::ATAN_R: return new O::ATan_r();
    case O::ACOT_R: return new O::ACot_r();
    case O::SIN_O: return new O::Sin_o();
    case O::COS_O: return new O::Cos_o();
    case O::TAN_O: return new O::Tan_o();
    case O::COT_O: return new O::Cot_o();
    case O::ASIN_O: return new O::ASin_o();
    case O::ACOS_O: return new O::ACos_o();
    case O::ATAN_O: return new O::ATan_o();
    case O::ACOT_O: return new O::ACot_o();
    case O::SIN_G: return new O::Sin_g();
    case O::COS_G: return new O::Cos_g();
    case O::TAN_G: return new O::Tan_g();
    case O::COT_G: return new O::Cot_g();
    case O::ASIN_G: return new O::ASin_g();
    case O::ACOS_G: return new O::ACos_g();
    case O::ATAN_G: return new O::ATan_g();
    case O::ACOT_G: return new O::ACot_g();
    case O::LOG10: return new O::Log10();
    case O::LN: return new O::Ln();
    case O::CBRT: return new O::Cbrt();
    default: return nullptr;
  }
}

bool Operation::Constant::operator!=(const Operation& other) const { return ValueDiffers(*this, other); }
bool Operation::AddConstant::operator!=(const Operation& other) const { return ValueDiffers(*this, other); }
bool Operation::MultiplyConstant::operator!=(const Operation& other) const { return ValueDiffers(*this, other); }
bool Operation::PowerConstant::operator!=(const Operation& other) const { return ValueDiffers(*this, other); }

double VariableValue(const VariableMap& variables, const std::string& name) {
  const auto found = variables.find(name);
  // A missing variable is an error and never counts as 0.
  if (found == variables.end()) throw Exception("No value specified for variable " + name);
  return found->second;
}

double Operation::Variable::evaluate(const double*, const VariableMap& variables) const {
  return VariableValue(variables, name_);
}

bool Operation::Variable::operator!=(const Operation& other) const {
  if (other.getKind() != VARIABLE) return true;
  return static_cast<const Variable&>(other).name_ != name_;
}

// Works on its own copy of the function, which must not be null. The derivative orders start with
// a zero for each argument; their number is read from function_, so that member has to be
// initialised first.
Operation::Custom::Custom(std::string name, const UserFunction* function)
    : name_(std::move(name)), function_(function->copy()),
      derivOrder_(static_cast<std::size_t>(function_->getArgumentCount()), 0) {}

Operation::Custom::Custom(const Custom& base, int derivIndex)
    : name_(base.name_), function_(base.function_->copy()), isDerivative_(true), derivOrder_(base.derivOrder_) {
  // Raises the order for one argument: {1, 0} with index 1 becomes {1, 1}. The index must be
  // between 0 and the argument count minus 1, as it is not checked.
  ++derivOrder_[static_cast<std::size_t>(derivIndex)];
}

Operation::Custom::Custom(const Custom& other)
    : Operation(other), name_(other.name_), function_(other.function_->copy()), isDerivative_(other.isDerivative_),
      derivOrder_(other.derivOrder_) {}

double Operation::Custom::evaluate(const double* args, const VariableMap&) const {
  if (isDerivative_) return function_->evaluateDerivative(args, derivOrder_.data());
  return function_->evaluate(args);
}

ExprNode Operation::Custom::derive(const std::vector<ExprNode>& children, std::vector<ExprNode> childDerivs,
                                   const std::string& variable) const {
  return DeriveOperation(*this, children, std::move(childDerivs), variable);
}

bool Operation::Custom::operator!=(const Operation& other) const {
  if (other.getKind() != CUSTOM) return true;
  const auto& o = static_cast<const Custom&>(other);
  // The functions themselves are not compared, so within compared trees a name must stand for a
  // single function. The orders keep different derivatives of it apart.
  return o.name_ != name_ || o.isDerivative_ != isDerivative_ || o.derivOrder_ != derivOrder_;
}

double Operation::Root::evaluate(const double* a, const VariableMap&) const {
  // The order is the left operand: "3@8" is the cube root of 8. With 3 and -8 the branch below
  // computes -(8^(1/3)), about -2.
  const double order = a[0];
  const double radicand = a[1];
  // An odd integer order has a real root of a negative radicand, which pow cannot give.
  if (radicand < 0.0 && std::trunc(order) == order && std::fmod(order, 2.0) != 0.0)
    return -std::pow(-radicand, 1.0 / order);
  // Negative radicands with an even order also end up here, and pow gives NaN for them, as for
  // order 2 and radicand -4.
  return std::pow(radicand, 1.0 / order);
}

Operation::PowerConstant::PowerConstant(double value) : value_(value) {
  // Repeated squaring only where the count fits; other values go to pow.
  constexpr double kLimit = 2147483648.0;
  // NaN fails the first test and an infinity the second, so the conversion to an integer below is
  // always in range.
  if (std::trunc(value) == value && std::fabs(value) < kLimit) {
    intValue_ = static_cast<long long>(value);
    isIntPower_ = true;
  }
}

// Includes the "^", so writeTo can place it directly after the parenthesised base.
std::string Operation::PowerConstant::getText() const {
  std::string text = "^";
  text += DefaultNumberText(value_);
  return text;
}

double Operation::PowerConstant::evaluate(const double* a, const VariableMap&) const {
  if (!isIntPower_) return std::pow(a[0], value_);
  long long count = intValue_;
  double base = a[0];
  // A negative power becomes a positive power of the inverse: 2^-3 is computed as 0.5^3. A base of
  // 0 turns into an infinity here.
  if (count < 0) {
    base = 1.0 / base;
    count = -count;
  }
  // Power 0 skips the loop and gives 1 for any base, even NaN.
  double result = 1.0;
  // Takes the bits of count from the lowest up while base runs through x, x^2, x^4. For 2^5
  // (binary 101) the result becomes 2, stays 2 while base goes from 4 to 16, then becomes 32.
  while (count != 0) {
    if (count & 1) result *= base;
    count >>= 1;
    // The last squaring is not used, so an overflow in it does not affect the result.
    base *= base;
  }
  return result;
}

}  // namespace Lepton
