// Rewritings of parsed expressions (folding, simplification, substitution, renaming,
// derivatives), structural equality, the operations' own edge cases and the empty expression.

#include <cmath>
#include <functional>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "calculator/lepton/EvaluationPlan.h"
#include "calculator/lepton/Exception.h"
#include "calculator/lepton/ExpressionParser.h"
#include "calculator/lepton/OperationAngle.h"
#include "calculator/lepton/StackProgram.h"

namespace {

using Lepton::ExprNode;
using Lepton::ExpressionParser;
using Lepton::Operation;
using Lepton::ParsedExpression;

// The tests here work on parsed text: they turn it into an expression, run one rewriting on it,
// then compare either the printed form from TextOf or the number it evaluates to. Printed forms
// pin the exact shape of the tree, while numbers show that a rewriting kept the meaning.
// Exceptions are compared by their message, so a failure of another kind does not pass for the
// expected one.
ParsedExpression Parse(const std::string& text) { return ExpressionParser().parse(text); }

// The printed form carries parentheses and operand order, so an expected string fails when two
// operands merely change places, even where the value stays the same.
std::string TextOf(const ParsedExpression& expression) {
  std::ostringstream stream;
  expression.writeTo(stream);
  return stream.str();
}

TEST(ParsedExpressionTest, ReduceRewritesByTheRules) {
  // Left is the input, right the printed tree after reduce(). Constants are gathered in front: in
  // "(x*3)/2" the 3 and the 2 become the single factor 1.5, and "x-2" turns into adding -2. Signs
  // move outwards, so "-x*-y" loses both and "-x*y" keeps one around the product. "sin_o(x)" has
  // to pass through unchanged, while the arguments of max are still folded.
  const std::vector<std::pair<std::string, std::string>> rows = {
      {"x*0", "0"},
      {"0*x", "0"},
      {"x-x", "0"},
      {"x/x", "1"},
      {"0^x", "0"},
      {"1^x", "1"},
      {"x^0", "1"},
      {"x^1", "x"},
      {"x^-1", "recip(x)"},
      {"x^2", "square(x)"},
      {"x>(3)", "cube(x)"},
      {"x^0.5", "sqrt(x)"},
      {"x^2.5", "(x)^2.5"},
      {"x*x*x", "cube(x)"},
      {"2*(3*x)", "6*(x)"},
      {"(x*3)/2", "1.5*(x)"},
      {"-(-x)", "x"},
      {"-(2*x)", "-2*(x)"},
      {"-x*-y", "(x)*(y)"},
      {"-x*y", "-((x)*(y))"},
      {"x*recip(y)", "(x)/(y)"},
      {"x/-y", "-((x)/(y))"},
      {"x+2", "2+(x)"},
      {"2+x", "2+(x)"},
      {"x-2", "-2+(x)"},
      {"0-x", "-(x)"},
      {"x+-y", "(x)-(y)"},
      {"x--y", "(x)+(y)"},
      {"1/x", "recip(x)"},
      {"x@0", "0"},
      {"2+3*4", "14"},
      {"sin_o(x)", "sin_o(x)"},
      {"max(x, 2*3)", "max(x, 6)"},
  };
  for (const auto& [text, reduced] : rows) EXPECT_EQ(TextOf(Parse(text).reduce()), reduced) << text;
}

TEST(ParsedExpressionTest, SubstitutionRenamingAndDerivatives) {
  EXPECT_EQ(TextOf(Parse("x*y").reduceWithValues({{"x", 2}})), "2*(y)");
  EXPECT_EQ(TextOf(Parse("x*y").reduceWithValues({{"x", 2}, {"y", 4}})), "8");
  // Both occurrences of x are renamed in one pass; the entry for z matches nothing and must be
  // ignored.
  EXPECT_EQ(TextOf(Parse("x+y*x").renameVariables({{"x", "a"}, {"z", "b"}})), "(a)+((y)*(a))");

  const ParsedExpression derivative = Parse("x*x").differentiate("x");
  // The product rule is applied literally: the factors 1 stay until reduce() drops them. The two
  // equal terms are then left as a sum and not gathered into 2*(x).
  EXPECT_EQ(TextOf(derivative), "((x)*(1))+((x)*(1))");
  EXPECT_EQ(TextOf(derivative.reduce()), "(x)+(x)");
  EXPECT_EQ(TextOf(Parse("x*y").differentiate("y").reduce()), "x");

  // Derivatives of every differentiable kind agree with a central difference.
  const std::vector<std::string> functions = {
      "x^3", "x^y", "-x", "sqrt(x)", "exp(x)", "log(x)", "sin(x)", "cos(x)", "sec(x)", "csc(x)", "tan(x)",
      "cot(x)", "asin(x/3)", "acos(x/3)", "atan(x)", "sinh(x)", "cosh(x)", "tanh(x)", "erf(x)", "erfc(x)",
      "square(x)", "cube(x)", "recip(x)", "min(x, 2-x)", "max(x, 2-x)", "abs(x-3)", "x/(1+x)", "step(x)*x",
      "delta(x)+x", "(2*x)^2.5", "(x+1)^-3"};
  // At 0.7 the listed functions are smooth. min and max compare 0.7 with 1.3 and switch at x = 1,
  // abs(x-3) bends at 3, step and delta change at 0, and x/3 lies inside the domain of asin and
  // acos. A new entry with a kink or a pole near 0.7 would break the comparison.
  const double x = 0.7;
  const double h = 1e-6;
  for (const std::string& text : functions) {
    const ParsedExpression f = Parse(text);
    // A central difference has an error in the order of h squared, plus rounding noise of roughly
    // 1e-16/1e-6 = 1e-10, which is why the next check can ask for 1e-6. y stays at 1.3 on both
    // sides, so the result is the partial derivative by x.
    const double numeric = (f.evaluate({{"x", x + h}, {"y", 1.3}}) - f.evaluate({{"x", x - h}, {"y", 1.3}})) / (2 * h);
    const double symbolic = f.differentiate("x").evaluate({{"x", x}, {"y", 1.3}});
    EXPECT_NEAR(symbolic, numeric, 1e-6 * std::max(1.0, std::fabs(numeric))) << text;
    // Here both sides are computed from the same derivative tree, so the bound is much tighter
    // than for the numeric estimate: reducing may cost rounding and nothing more.
    EXPECT_NEAR(f.differentiate("x").reduce().evaluate({{"x", x}, {"y", 1.3}}), symbolic, 1e-12) << text;
  }
  // These texts parse, but their operations have no derivative. Parsing also happens inside the
  // try block, so the message check is what separates a missing derivative from a parse error.
  for (const char* text : {"sin_o(x)", "x>(2)", "3@x", "log10(x)", "ln(x)", "cbrt(x)", "acot_g(x)"}) {
    try {
      Parse(text).differentiate("x");
      ADD_FAILURE() << text;
    } catch (const Lepton::Exception& e) {
      EXPECT_STREQ(e.what(), "differentiate not implemented") << text;
    }
  }
}

TEST(ParsedExpressionTest, StructuralEquality) {
  // The lambda returns a node by value, so the result does not point into the parsed expression,
  // which is destroyed when the lambda returns.
  const auto root = [](const std::string& text) { return Parse(text).root(); };
  EXPECT_TRUE(root("a+b") == root("b+a"));
  // Operand order must be ignored at both levels at once: the outer product and the inner sum are
  // swapped together. Subtraction and division below keep their order.
  EXPECT_TRUE(root("a*(b+c)") == root("(c+b)*a"));
  EXPECT_FALSE(root("a-b") == root("b-a"));
  EXPECT_FALSE(root("a/b") == root("b/a"));
  EXPECT_FALSE(root("a+b") == root("a+c"));
  EXPECT_FALSE(root("2") == root("3"));
  EXPECT_FALSE(root("x") == root("y"));

  const ExprNode nan(new Operation::Constant(std::numeric_limits<double>::quiet_NaN()));
  const ExprNode copy = nan;
  // NaN differs from itself, so a node holding it is unequal even to its own copy. The third
  // argument of ExprNode::equal makes the two count as the same.
  EXPECT_FALSE(nan == copy);
  EXPECT_TRUE(ExprNode::equal(nan, copy, true));
  EXPECT_FALSE(Operation::AddConstant(1) == Operation::AddConstant(2));
  EXPECT_TRUE(Operation::PowerConstant(2) == Operation::PowerConstant(2));
  // The numbers match here, so the kind of operation has to take part in the comparison as well.
  EXPECT_FALSE(Operation::PowerConstant(2) == Operation::MultiplyConstant(2));

  try {
    // Addition needs two children; with one, the constructor itself must throw, and the message
    // ends with the name of the operation.
    ExprNode(new Operation::Add(), ExprNode(new Operation::Constant(1)));
    ADD_FAILURE();
  } catch (const Lepton::Exception& e) {
    EXPECT_STREQ(e.what(), "Parse error: wrong number of arguments to function: +");
  }
}

// Trees that fold to NaN end their reduction and keep their value.
TEST(ParsedExpressionTest, ReductionEndsOnNotANumber) {
  // The folded sqrt(-1) is NaN. A loop that repeats until the tree equals its predecessor would
  // never stop under plain ==, so the first thing shown here is that reduce() returns at all.
  const ParsedExpression reduced = Parse("sqrt(-1)+x").reduce();
  EXPECT_TRUE(std::isnan(reduced.evaluate({{"x", 1}})));
  EXPECT_TRUE(std::isnan(Parse("0/0").reduce().evaluate()));
  EXPECT_TRUE(std::isnan(Parse("0/0*x+y").reduceWithValues({{"y", 1}}).evaluate({{"x", 2}})));
  EXPECT_TRUE(std::isnan(Parse("0/0").createPlan().evaluate()));
  // Division by zero with a nonzero numerator gives infinity, not NaN. Infinity equals itself, so
  // an exact comparison works, whereas a difference of two infinities would be NaN.
  EXPECT_EQ(Parse("1/0").reduce().evaluate(), std::numeric_limits<double>::infinity());
}

TEST(ParsedExpressionTest, PowerConstantUsesSquaringOnlyWhereTheCountFits) {
  struct Row {
    double power;
    double base;
    double expected;
  };
  // The rows surround the int range. 2147483647 is the largest magnitude an int can count, and
  // 2147483649 is odd, so a base of -1 must give -1. Small cases trace by hand: 4^-2 is 1/16 =
  // 0.0625, and 0^0 is defined as 1. 2^-1e10 is far below the smallest double and becomes 0.
  const std::vector<Row> rows = {
      {-2, 4, 0.0625},
      {3, -2, -8},
      {0, 0, 1},
      {0.5, 2, std::sqrt(2.0)},
      {31, 2, 2147483648.0},
      {-2147483647.0, 1, 1},
      {-2147483648.0, 1, 1},     // magnitude 2^31 does not fit: pow
      {1e10, 1.0000000001, std::pow(1.0000000001, 1e10)},
      {-1e10, 2, 0},
      {2147483649.0, -1, -1},
  };
  for (const Row& row : rows) {
    const Operation::PowerConstant op(row.power);
    // The operation takes its operands as an array, here one element long, and needs no variables.
    const double value = op.evaluate(&row.base, {});
    EXPECT_NEAR(value, row.expected, 1e-12 * std::max(1.0, std::fabs(row.expected))) << row.power;
  }
  EXPECT_EQ(Operation::PowerConstant(2).getText(), "^2");
  // Numbers are printed with six significant digits, so the text of an operation can hold less
  // than its value.
  EXPECT_EQ(Operation::MultiplyConstant(0.1234567).getText(), "0.123457*");
}

TEST(ParsedExpressionTest, EmptyExpressionRefusesEveryOperation) {
  const ParsedExpression empty;
  // The calls with empty maps must throw too; having nothing to replace is no reason to return
  // quietly.
  const std::vector<std::function<void()>> calls = {
      [&] { empty.evaluate(); },
      [&] { empty.evaluate({{"x", 1}}); },
      [&] { empty.root(); },
      [&] { empty.reduce(); },
      [&] { empty.reduceWithValues({}); },
      [&] { empty.differentiate("x"); },
      [&] { empty.renameVariables({}); },
      [&] { std::ostringstream s; empty.writeTo(s); },
      [&] { empty.createPlan(); },
      [&] { empty.createStackProgram(); },
  };
  // Lambdas carry no name, so the index in the list identifies the call that failed.
  for (std::size_t i = 0; i < calls.size(); ++i) {
    try {
      calls[i]();
      ADD_FAILURE() << i;
    } catch (const Lepton::Exception& e) {
      EXPECT_STREQ(e.what(), "Illegal call to an initialized ParsedExpression") << i;
    }
  }
}

// The deepest trees the parser gives survive every walk, their derivatives included.
TEST(ParsedExpressionTest, DeepestAcceptedTreesSurviveEveryWalk) {
  // Each pass adds one pair of parentheses and one operation, giving 990 nested levels. At x = 0.9
  // the divisions amount to 0.9^-989, about 1.8e45, hence the relative tolerances below. With y =
  // 1 the powers stay at 0.9.
  std::string divisions = "x";
  for (int i = 0; i < 990; ++i) divisions = "(" + divisions + ")/x";
  std::string powers = "x";
  for (int i = 0; i < 990; ++i) powers = "(" + powers + ")^y";
  std::string functions = "x";
  for (int i = 0; i < 990; ++i) functions = "sin(" + functions + ")";
  for (const std::string& text : {divisions, powers, functions}) {
    const ParsedExpression expression = Parse(text);
    const Lepton::VariableMap values{{"x", 0.9}, {"y", 1.0}};
    const double value = expression.evaluate(values);
    EXPECT_NEAR(expression.reduce().evaluate(values), value, 1e-9 * std::max(1.0, std::fabs(value)));
    // Copying has to walk the whole tree, and so does destroying the copy at the end of the pass.
    const ParsedExpression copy = expression;  // NOLINT(performance-unnecessary-copy-initialization)
    EXPECT_EQ(copy.evaluate(values), value);
    EXPECT_EQ(expression.createStackProgram().evaluate(values), value);
    Lepton::EvaluationPlan plan = expression.createPlan();
    // A plan takes its inputs through references, which must be filled before evaluate(). at()
    // throws if the plan names a variable that has no value here.
    for (const std::string& name : plan.getVariables()) plan.getVariableReference(name) = values.at(name);
    EXPECT_NEAR(plan.evaluate(), value, 1e-9 * std::max(1.0, std::fabs(value)));
  }
  // Derivatives: the division chain gives the deepest tree (three levels per level), the
  // function chain one spine that also reduces.
  const ParsedExpression quotient = Parse(divisions).differentiate("x");
  EXPECT_FALSE(std::isnan(quotient.evaluate({{"x", 0.9}})));
  const ParsedExpression derivative = Parse(functions).differentiate("x");
  // This derivative is a product of 990 cosines and therefore below 1, so an absolute tolerance is
  // enough.
  EXPECT_NEAR(derivative.reduce().evaluate({{"x", 0.9}}), derivative.evaluate({{"x", 0.9}}), 1e-12);
}

}  // namespace
