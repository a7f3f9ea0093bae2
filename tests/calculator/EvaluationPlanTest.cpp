// The two flattened forms: steps and sharing of the plan, the postfix program, and a
// differential test of tree, plan and stack program over random trees of every kind.

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "AllocationCount.h"
#include "calculator/lepton/EvaluationPlan.h"
#include "calculator/lepton/Exception.h"
#include "calculator/lepton/ExpressionParser.h"
#include "calculator/lepton/OperationAngle.h"
#include "calculator/lepton/StackProgram.h"

namespace {

using Lepton::EvaluationPlan;
using Lepton::ExprNode;
using Lepton::ExpressionParser;
using Lepton::Operation;
using Lepton::ParsedExpression;
using Lepton::StackProgram;

ParsedExpression Parse(const std::string& text) { return ExpressionParser().parse(text); }

// NaN is unequal even to itself, so two NaNs are matched first and whatever their bits are. The ==
// lets 0.0 and -0.0 count as the same value; there is no rounding tolerance.
bool SameValue(double a, double b) {
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
  return std::memcmp(&a, &b, sizeof a) == 0 || a == b;
}

TEST(EvaluationPlanTest, EqualSubtreesShareOneStep) {
  // The product x*x is computed once and added to itself, which makes two steps; reading a
  // variable is not a step. With x = 3 that is 9 + 9 = 18, with x = -2 it is 4 + 4 = 8.
  EvaluationPlan plan = Parse("x*x + x*x").createPlan();
  EXPECT_EQ(plan.getStepCount(), 2);
  EXPECT_EQ(plan.getVariables(), std::set<std::string>{"x"});
  // The reference leads to the plan's own storage: write the values first, then call evaluate, as
  // often as needed.
  plan.getVariableReference("x") = 3;
  EXPECT_EQ(plan.evaluate(), 18.0);
  plan.getVariableReference("x") = -2;
  EXPECT_EQ(plan.evaluate(), 8.0);

  EvaluationPlan constant = Parse("2+3").createPlan();
  EXPECT_EQ(constant.getStepCount(), 1);
  EXPECT_TRUE(constant.getVariables().empty());
  EXPECT_EQ(constant.evaluate(), 5.0);

  // a+b and b+a are one subtree; a copy starts with an empty workspace.
  EvaluationPlan commuted = Parse("(a+b)*(b+a) - a").createPlan();
  EXPECT_EQ(commuted.getStepCount(), 3);
  commuted.getVariableReference("a") = 1;
  commuted.getVariableReference("b") = 2;
  EXPECT_EQ(commuted.evaluate(), 8.0);
  // In the copy a and b are 0 again, so it gives 0, and evaluating it must not disturb the values
  // set in the original.
  EvaluationPlan copy = commuted;
  EXPECT_EQ(copy.evaluate(), 0.0);
  EXPECT_EQ(commuted.evaluate(), 8.0);

  EvaluationPlan unknown = Parse("x+1").createPlan();
  try {
    unknown.getVariableReference("y");
    ADD_FAILURE();
  } catch (const Lepton::Exception& e) {
    EXPECT_STREQ(e.what(), "getVariableReference: Unknown variable 'y'");
  }
  // The failed lookup must leave the plan usable.
  unknown.getVariableReference("x") = 1;
  EXPECT_EQ(unknown.evaluate(), 2.0);
}

// Names are looked up once, before counting starts, since building the plan and looking up names
// may allocate. Inside the loop there are just writes through the references and evaluate. The
// divisor a + b stays at about 1, so the sum remains finite.
TEST(EvaluationPlanTest, PlanEvaluationAllocatesNothing) {
  EvaluationPlan plan = Parse("max(a, 2*b) + sin(a)*exp(b) - min(b, a) / (a + b)").createPlan();
  double& a = plan.getVariableReference("a");
  double& b = plan.getVariableReference("b");
  const long long before = AllocationCount();
  double sum = 0;
  for (int i = 0; i < 1000; ++i) {
    a = 0.001 * i;
    b = 1 - 0.001 * i;
    sum += plan.evaluate();
  }
  EXPECT_EQ(AllocationCount(), before);
  EXPECT_TRUE(std::isfinite(sum));
}

// Children are emitted from the last to the first, which leaves the first argument on top of the
// stack. For max(a, 2*b) the depth runs b 1, 2 2, * 1, a 2, max 1, so two slots are enough.
TEST(EvaluationPlanTest, StackProgramIsPostfixFromTheLastChild) {
  const StackProgram program = Parse("max(a, 2*b)").createStackProgram();
  std::vector<std::string> texts;
  for (int i = 0; i < program.getOperationCount(); ++i) texts.push_back(program.getOperation(i).getText());
  EXPECT_EQ(texts, (std::vector<std::string>{"b", "2", "*", "a", "max"}));
  EXPECT_EQ(program.getStackSize(), 2);
  EXPECT_EQ(program.getMaxArgs(), 2);
  EXPECT_EQ(program.evaluate({{"a", 3}, {"b", 1}}), 3.0);
  EXPECT_EQ(program.evaluate({{"a", 3}, {"b", 2}}), 4.0);
  // Subtraction would expose swapped arguments: 5 - 3 has to be 2, not -2.
  EXPECT_EQ(Parse("a-b").createStackProgram().evaluate({{"a", 5}, {"b", 3}}), 2.0);
  const StackProgram copy = program;
  EXPECT_EQ(copy.evaluate({{"a", 0}, {"b", 2}}), 4.0);
  try {
    program.evaluate({{"a", 1}});
    ADD_FAILURE();
  } catch (const Lepton::Exception& e) {
    EXPECT_STREQ(e.what(), "No value specified for variable b");
  }
}

// A user function of two arguments, so the random trees hold every kind.
class Blend : public Lepton::UserFunction {
 public:
  int getArgumentCount() const override { return 2; }
  double evaluate(const double* a) const override { return a[0] * 0.75 + a[1] * a[1]; }
  // Answers for first derivatives: 0.75 for the first argument, otherwise 2 * a[1] for the second.
  double evaluateDerivative(const double* a, const int* order) const override {
    return order[0] == 1 ? 0.75 : 2 * a[1];
  }
  Lepton::UserFunction* copy() const override { return new Blend(*this); }
};

// Builds operation trees from a seed. The generator's sequence is fixed by the C++ standard but
// the distributions are not, so another standard library may draw other trees from the same seed.
class RandomTrees {
 public:
  explicit RandomTrees(unsigned seed) : random_(seed) {}

  // The root has the requested kind whatever the depth; the children are random. The node takes
  // over the new operation, so op is not used after the return expression is built.
  ExprNode Make(int kind, int depth) {
    Operation* op = NewOperation(kind);
    std::vector<ExprNode> children;
    for (int i = 0; i < op->getArgumentCount(); ++i) children.push_back(Any(depth - 1));
    return ExprNode(op, std::move(children));
  }

 private:
  ExprNode Any(int depth) {
    // One subtree in four ends early and depth 0 always ends in a leaf, which bounds the
    // recursion.
    if (depth <= 0 || Pick(4) == 0) return Leaf();
    // Draws from kind 2 upwards, as constants and variables, the first two kinds, come from Leaf.
    return Make(static_cast<int>(Pick(Operation::KIND_COUNT - 2)) + 2, depth);
  }
  ExprNode Leaf() {
    static const char* kNames[] = {"x", "y", "z"};
    static const double kValues[] = {0.5, 1.5, 2, 3, -1.25, 0.3};
    if (Pick(3) != 0) return ExprNode(new Operation::Variable(kNames[Pick(3)]));
    return ExprNode(new Operation::Constant(kValues[Pick(6)]));
  }
  // Kinds that carry a value, a name or a function are built here; the others need nothing but
  // their kind number.
  Operation* NewOperation(int kind) {
    static const double kValues[] = {2, -1, 0.5, 3, -2.5};
    switch (kind) {
      case Operation::CONSTANT: return new Operation::Constant(kValues[Pick(5)]);
      case Operation::VARIABLE: return new Operation::Variable("y");
      case Operation::CUSTOM: return new Operation::Custom("blend", &blend_);
      case Operation::ADD_CONSTANT: return new Operation::AddConstant(kValues[Pick(5)]);
      case Operation::MULTIPLY_CONSTANT: return new Operation::MultiplyConstant(kValues[Pick(5)]);
      case Operation::POWER_CONSTANT: return new Operation::PowerConstant(kValues[Pick(5)]);
      default: return Lepton::MakeOperationOfKind(kind);
    }
  }
  // The upper bound of the distribution is inclusive, hence count - 1. The count must be at least
  // 1, as 0 would wrap to the largest unsigned number.
  unsigned Pick(unsigned count) { return std::uniform_int_distribution<unsigned>(0, count - 1)(random_); }

  std::mt19937 random_;
  Blend blend_;
};

TEST(EvaluationPlanTest, TreePlanAndStackProgramAgreeOnRandomTrees) {
  RandomTrees trees(20261214);
  // The values come from their own generator, so changing how they are drawn leaves the trees as
  // they are.
  std::mt19937 random(7);
  std::uniform_real_distribution<double> range(0.5, 2.0);
  int finiteCases = 0;
  for (int i = 0; i < 500; ++i) {
    // The running index picks the root's kind, so each kind is the root many times in 500 rounds
    // instead of depending on chance.
    const ParsedExpression expression(trees.Make(i % Operation::KIND_COUNT, 5));
    std::ostringstream text;
    expression.writeTo(text);
    SCOPED_TRACE(text.str());
    // Calls inside braces run from left to right, so x, y and z get the same draws on each run.
    const Lepton::VariableMap values{{"x", range(random)}, {"y", range(random)}, {"z", range(random)}};
    const double value = expression.evaluate(values);
    // The stack program runs the tree's own operations and must match it exactly. The plan is
    // compared in the same strict way, but with the reduced tree.
    EXPECT_TRUE(SameValue(expression.createStackProgram().evaluate(values), value));

    const ParsedExpression reduced = expression.reduce();
    const double reducedValue = reduced.evaluate(values);
    EvaluationPlan plan = expression.createPlan();
    for (const std::string& name : plan.getVariables()) plan.getVariableReference(name) = values.at(name);
    EXPECT_TRUE(SameValue(plan.evaluate(), reducedValue));
    if (std::isfinite(value)) {
      ++finiteCases;
      // Reducing rewrites operations, which may change the rounding, so this comparison has a
      // tolerance: 1e-12 up to a magnitude of 1, and relative above it, such as 1e-9 for 1000.
      EXPECT_NEAR(reducedValue, value, 1e-12 * std::max(1.0, std::fabs(value)));
    }
  }
  // More than half the trees must give a finite value, or the comparison above would have been
  // skipped too often to mean much.
  EXPECT_GT(finiteCases, 250);
}

// Zeros, infinities and NaN through every operation: tree, folded tree, plan and stack
// program give the same value, and nothing throws.
TEST(EvaluationPlanTest, SpecialValuesPassThroughEveryOperation) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const std::vector<double> specials = {0.0, -0.0, 1.0, -1.0, inf, -inf, nan, 1e308, -8.0};
  Blend blend;
  // Starts behind the two leaf kinds. Each kind meets 81 pairs; b is the second argument or the
  // constant held by the operation, and goes unused for plain operations of one argument.
  for (int kind = Operation::CUSTOM; kind < Operation::KIND_COUNT; ++kind) {
    for (double a : specials) {
      for (double b : specials) {
        Operation* op = nullptr;
        switch (kind) {
          case Operation::CUSTOM: op = new Operation::Custom("blend", &blend); break;
          case Operation::ADD_CONSTANT: op = new Operation::AddConstant(b); break;
          case Operation::MULTIPLY_CONSTANT: op = new Operation::MultiplyConstant(b); break;
          case Operation::POWER_CONSTANT: op = new Operation::PowerConstant(b); break;
          default: op = Lepton::MakeOperationOfKind(kind);
        }
        std::vector<ExprNode> children;
        children.emplace_back(new Operation::Constant(a));
        if (op->getArgumentCount() == 2) children.emplace_back(new Operation::Constant(b));
        const ParsedExpression expression(ExprNode(op, std::move(children)));
        SCOPED_TRACE(std::to_string(kind) + " " + std::to_string(a) + " " + std::to_string(b));
        const double value = expression.evaluate();
        // With constants as leaves, reducing may fold the whole tree beforehand. The folded value
        // must equal the computed one with no tolerance, including NaN, infinities and overflow
        // such as 1e308 + 1e308.
        EXPECT_TRUE(SameValue(expression.reduce().evaluate(), value));
        EXPECT_TRUE(SameValue(expression.createPlan().evaluate(), value));
        EXPECT_TRUE(SameValue(expression.createStackProgram().evaluate(), value));
      }
    }
  }
}

}  // namespace
