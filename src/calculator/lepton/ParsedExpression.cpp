/*
 * Evaluates expression trees and rebuilds them into new ones, recursing from the leaves up. The
 * methods that evaluate or rewrite reach the tree through root(), which refuses an empty
 * expression, and pass it to static functions that read a const node and return a fresh tree.
 * Reduction runs foldConstants once and then repeats simplify, which tries one rule per node
 * through ApplySimplifyRule. differentiate does not reduce its result, so a caller that wants a
 * compact derivative calls reduce() on it.
 */
#include "calculator/lepton/ParsedExpression.h"

#include <cmath>
#include <limits>
#include <ostream>
#include <utility>
#include <vector>

#include "calculator/lepton/EvaluationPlan.h"
#include "calculator/lepton/Exception.h"
#include "calculator/lepton/StackProgram.h"

namespace Lepton {

namespace {

using O = Operation;

int Kind(const ExprNode& node) { return node.getOperation().getKind(); }

// The value of a constant node; NaN for any other node.
double ValueOf(const ExprNode& node) {
  if (Kind(node) != O::CONSTANT) return std::numeric_limits<double>::quiet_NaN();
  return static_cast<const O::Constant&>(node.getOperation()).getValue();
}

// False for a node that is no constant and also for a constant holding NaN; an infinite constant
// counts as a number. Tests such as v0 == 0 need no such check, because NaN equals nothing.
bool IsNumber(double value) { return !std::isnan(value); }

// The caller must have checked that the kind is MULTIPLY_CONSTANT; the cast checks nothing.
double MultiplierOf(const ExprNode& node) {
  return static_cast<const O::MultiplyConstant&>(node.getOperation()).getValue();
}

ExprNode Const(double value) { return ExprNode(new O::Constant(value)); }
ExprNode MulConst(double value, ExprNode child) { return ExprNode(new O::MultiplyConstant(value), std::move(child)); }
template <class Op>
ExprNode Node(ExprNode a) { return ExprNode(new Op(), std::move(a)); }
template <class Op>
ExprNode Node(ExprNode a, ExprNode b) { return ExprNode(new Op(), std::move(a), std::move(b)); }

// The only child of a node that is discarded.
ExprNode Inner(ExprNode& node) { return std::move(node.takeChildren()[0]); }

// The rules below take the simplified children and move them into their result.

bool SimplifyAdd(ExprNode& c0, ExprNode& c1, ExprNode& out) {
  // The zero tests come first, or x + 0 would become an AddConstant of 0. Otherwise a constant
  // moves into the operation: 5 + x becomes AddConstant(5) over x. Signs turn into subtractions:
  // (-a) + b becomes b - a.
  const double v0 = ValueOf(c0);
  const double v1 = ValueOf(c1);
  if (v0 == 0) out = std::move(c1);
  else if (v1 == 0) out = std::move(c0);
  else if (IsNumber(v0)) out = ExprNode(new O::AddConstant(v0), std::move(c1));
  else if (IsNumber(v1)) out = ExprNode(new O::AddConstant(v1), std::move(c0));
  else if (Kind(c1) == O::NEGATE) out = Node<O::Subtract>(std::move(c0), Inner(c1));
  else if (Kind(c0) == O::NEGATE) out = Node<O::Subtract>(std::move(c1), Inner(c0));
  else return false;
  return true;
}

// Equal operands are tested first, so x - x is 0 whatever x evaluates to. x - 5 becomes
// AddConstant(-5) over x, while 5 - x with a variable x matches no branch and stays.
bool SimplifySubtract(ExprNode& c0, ExprNode& c1, ExprNode& out) {
  const double v0 = ValueOf(c0);
  const double v1 = ValueOf(c1);
  if (c0 == c1) out = Const(0);
  else if (v0 == 0) out = Node<O::Negate>(std::move(c1));
  else if (v1 == 0) out = std::move(c0);
  else if (IsNumber(v1)) out = ExprNode(new O::AddConstant(-v1), std::move(c0));
  else if (Kind(c1) == O::NEGATE) out = Node<O::Add>(std::move(c0), Inner(c1));
  else return false;
  return true;
}

bool SimplifyMultiply(ExprNode& c0, ExprNode& c1, ExprNode& out) {
  const double v0 = ValueOf(c0);
  const double v1 = ValueOf(c1);
  const int k0 = Kind(c0);
  const int k1 = Kind(c1);
  // The factors 0 and 1 must be handled before the constant branches, which would wrap them in a
  // multiplier. Zero wins even where the other factor would evaluate to NaN or infinity.
  if (v0 == 0 || v1 == 0) {
    out = Const(0);
  } else if (v0 == 1) {
    out = std::move(c1);
  } else if (v1 == 1) {
    out = std::move(c0);
  } else if (k0 == O::CONSTANT) {
    // Nested multipliers merge: 3 * (2 * x) becomes 6 * x. The branch tests the kind and not
    // IsNumber, so a NaN constant is carried into the multiplier too.
    out = k1 == O::MULTIPLY_CONSTANT ? MulConst(v0 * MultiplierOf(c1), Inner(c1)) : MulConst(v0, std::move(c1));
  } else if (k1 == O::CONSTANT) {
    out = k0 == O::MULTIPLY_CONSTANT ? MulConst(v1 * MultiplierOf(c0), Inner(c0)) : MulConst(v1, std::move(c0));
  } else if (k0 == O::NEGATE && k1 == O::NEGATE) {
    out = Node<O::Multiply>(Inner(c0), Inner(c1));
  } else if (k0 == O::NEGATE && k1 == O::MULTIPLY_CONSTANT) {
    const double k = MultiplierOf(c1);
    // The sign goes into the multiplier instead of a Negate around the product: (-a) * (2 * b)
    // becomes a * (-2 * b). The branches for a lone sign would also match here, so they come
    // later.
    out = Node<O::Multiply>(Inner(c0), MulConst(-k, Inner(c1)));
  } else if (k1 == O::NEGATE && k0 == O::MULTIPLY_CONSTANT) {
    const double k = MultiplierOf(c0);
    out = Node<O::Multiply>(MulConst(-k, Inner(c0)), Inner(c1));
  } else if (k0 == O::NEGATE) {
    out = Node<O::Negate>(Node<O::Multiply>(Inner(c0), std::move(c1)));
  } else if (k1 == O::NEGATE) {
    out = Node<O::Negate>(Node<O::Multiply>(std::move(c0), Inner(c1)));
  } else if (k1 == O::RECIPROCAL) {
    out = Node<O::Divide>(std::move(c0), Inner(c1));
  } else if (k0 == O::RECIPROCAL) {
    out = Node<O::Divide>(std::move(c1), Inner(c0));
  } else if (c0 == c1) {
    // Because children are simplified first, (x * x) * x reaches Cube in one pass: the inner
    // product is already Square(x) when the outer one is tested.
    out = Node<O::Square>(std::move(c0));
  } else if (k0 == O::SQUARE && c0.getChildren()[0] == c1) {
    out = Node<O::Cube>(std::move(c1));
  } else if (k1 == O::SQUARE && c1.getChildren()[0] == c0) {
    out = Node<O::Cube>(std::move(c0));
  } else {
    return false;
  }
  return true;
}

bool SimplifyDivide(ExprNode& c0, ExprNode& c1, ExprNode& out) {
  const double v0 = ValueOf(c0);
  const double v1 = ValueOf(c1);
  const int k0 = Kind(c0);
  const int k1 = Kind(c1);
  // Equality is tested before any value, so x / x is 1 whatever x evaluates to.
  if (c0 == c1) {
    out = Const(1);
  } else if (v0 == 0) {
    out = Const(0);
  } else if (v0 == 1) {
    out = Node<O::Reciprocal>(std::move(c1));
  } else if (v1 == 1) {
    out = std::move(c0);
  } else if (k1 == O::CONSTANT) {
    // (6 * x) / 3 becomes 2 * x, and x / 4 becomes 0.25 * x. A sign is left for later: (-x) / 4
    // becomes 0.25 * (-x), which the next pass turns into -0.25 * x through
    // SimplifyMultiplyConstant.
    out = k0 == O::MULTIPLY_CONSTANT ? MulConst(MultiplierOf(c0) / v1, Inner(c0)) : MulConst(1.0 / v1, std::move(c0));
  } else if (k0 == O::NEGATE && k1 == O::NEGATE) {
    out = Node<O::Divide>(Inner(c0), Inner(c1));
  } else if (k1 == O::NEGATE && k0 == O::MULTIPLY_CONSTANT) {
    const double k = MultiplierOf(c0);
    out = Node<O::Divide>(MulConst(-k, Inner(c0)), Inner(c1));
  } else if (k0 == O::NEGATE) {
    out = Node<O::Negate>(Node<O::Divide>(Inner(c0), std::move(c1)));
  } else if (k1 == O::NEGATE) {
    out = Node<O::Negate>(Node<O::Divide>(std::move(c0), Inner(c1)));
  } else if (k1 == O::RECIPROCAL) {
    out = Node<O::Multiply>(std::move(c0), Inner(c1));
  } else {
    return false;
  }
  return true;
}

// For both power operators. The base is tested first, so 0 to any power becomes 0.
bool SimplifyPower(ExprNode& c0, ExprNode& c1, ExprNode& out) {
  // The special exponents must precede the general constant test, which would take them all: x ^ 2
  // becomes Square(x), but x ^ 4 becomes PowerConstant(4) over x. A non-constant exponent leaves
  // the node alone unless the base is 0 or 1.
  const double v0 = ValueOf(c0);
  const double v1 = ValueOf(c1);
  if (v0 == 0) out = Const(0);
  else if (v0 == 1) out = Const(1);
  else if (v1 == 0) out = Const(1);
  else if (v1 == 1) out = std::move(c0);
  else if (v1 == -1) out = Node<O::Reciprocal>(std::move(c0));
  else if (v1 == 2) out = Node<O::Square>(std::move(c0));
  else if (v1 == 3) out = Node<O::Cube>(std::move(c0));
  else if (v1 == 0.5) out = Node<O::Sqrt>(std::move(c0));
  else if (IsNumber(v1)) out = ExprNode(new O::PowerConstant(v1), std::move(c0));
  else return false;
  return true;
}

// The second child alone decides; the first is not even passed in.
bool SimplifyRoot(ExprNode& c1, ExprNode& out) {
  const double v1 = ValueOf(c1);
  if (v1 == 0) out = Const(0);
  else if (v1 == 1) out = Const(1);
  else return false;
  return true;
}

bool SimplifyNegate(ExprNode& c0, ExprNode& out) {
  const int k0 = Kind(c0);
  if (k0 == O::MULTIPLY_CONSTANT) {
    const double k = MultiplierOf(c0);
    out = MulConst(-k, Inner(c0));
  } else if (k0 == O::CONSTANT) {
    out = Const(-ValueOf(c0));
  } else if (k0 == O::NEGATE) {
    out = Inner(c0);
  } else {
    return false;
  }
  return true;
}

// k comes from the operation itself, not from a child: 2 * (3 * x) becomes 6 * x, and 2 * (-x)
// becomes -2 * x.
bool SimplifyMultiplyConstant(double k, ExprNode& c0, ExprNode& out) {
  const int k0 = Kind(c0);
  if (k0 == O::MULTIPLY_CONSTANT) {
    const double j = MultiplierOf(c0);
    out = MulConst(k * j, Inner(c0));
  } else if (k0 == O::CONSTANT) {
    out = Const(k * ValueOf(c0));
  } else if (k0 == O::NEGATE) {
    out = MulConst(-k, Inner(c0));
  } else {
    return false;
  }
  return true;
}

// False means that no rule matched and that c is untouched, since a rule moves a child only on a
// path that returns true. simplify relies on this to reuse the children, so a new rule must decide
// before it moves anything.
bool ApplySimplifyRule(const Operation& op, std::vector<ExprNode>& c, ExprNode& out) {
  switch (op.getKind()) {
    case O::ADD: return SimplifyAdd(c[0], c[1], out);
    case O::SUBTRACT: return SimplifySubtract(c[0], c[1], out);
    case O::MULTIPLY: return SimplifyMultiply(c[0], c[1], out);
    case O::DIVIDE: return SimplifyDivide(c[0], c[1], out);
    case O::POWER:
    case O::PRIOR_POWER: return SimplifyPower(c[0], c[1], out);
    case O::ROOT: return SimplifyRoot(c[1], out);
    case O::NEGATE: return SimplifyNegate(c[0], out);
    case O::MULTIPLY_CONSTANT:
      return SimplifyMultiplyConstant(static_cast<const O::MultiplyConstant&>(op).getValue(), c[0], out);
    default: return false;
  }
}

}  // namespace

ParsedExpression::ParsedExpression() = default;

ParsedExpression::ParsedExpression(ExprNode rootNode) : root_(std::move(rootNode)) {}

const ExprNode& ParsedExpression::root() const {
  if (!root_.hasOperation()) throw Exception("Illegal call to an initialized ParsedExpression");
  return root_;
}

double ParsedExpression::evaluate() const { return evaluate(VariableMap()); }

double ParsedExpression::evaluate(const VariableMap& variables) const { return evaluateNode(root(), variables); }

ParsedExpression ParsedExpression::reduce() const { return ParsedExpression(reduceNode(root())); }

// Values go in before the reduction so that the fold can use them: x * y + 1 with x = 2 and y = 3
// becomes the constant 7.
ParsedExpression ParsedExpression::reduceWithValues(const VariableMap& variables) const {
  return ParsedExpression(reduceNode(substituteValuesInNode(root(), variables)));
}

ParsedExpression ParsedExpression::differentiate(const std::string& variable) const {
  return ParsedExpression(differentiateNode(root(), variable));
}

ParsedExpression ParsedExpression::renameVariables(const std::map<std::string, std::string>& replacements) const {
  return ParsedExpression(replaceVariablesInNode(root(), replacements));
}

std::ostream& ParsedExpression::writeTo(std::ostream& stream) const {
  ExprNode::writeTo(stream, root());
  return stream;
}

EvaluationPlan ParsedExpression::createPlan() const { return EvaluationPlan(*this); }

StackProgram ParsedExpression::createStackProgram() const { return StackProgram(*this); }

double ParsedExpression::evaluateNode(const ExprNode& node, const VariableMap& variables) {
  const std::vector<ExprNode>& children = node.getChildren();
  const std::size_t count = children.size();
  constexpr std::size_t kInPlace = 4;
  // Up to four arguments fit in a local array, which spares a heap allocation for such a node.
  if (count <= kInPlace) {
    double args[kInPlace] = {};
    for (std::size_t i = 0; i < count; ++i) args[i] = evaluateNode(children[i], variables);
    return node.getOperation().evaluate(args, variables);
  }
  std::vector<double> args(count);
  for (std::size_t i = 0; i < count; ++i) args[i] = evaluateNode(children[i], variables);
  return node.getOperation().evaluate(args.data(), variables);
}

ExprNode ParsedExpression::foldConstants(const ExprNode& node) {
  std::vector<ExprNode> children;
  children.reserve(node.getChildren().size());
  bool allConstant = true;
  for (const ExprNode& child : node.getChildren()) {
    children.push_back(foldConstants(child));
    allConstant = allConstant && Kind(children.back()) == O::CONSTANT;
  }
  ExprNode folded(node.getOperation().copy(), std::move(children));
  // A variable has no children, so allConstant is still true for it and it must be excluded by
  // kind. The empty map is enough below, because the arguments are constants: (2 * 3) + x folds to
  // 6 + x.
  if (Kind(folded) == O::VARIABLE || !allConstant) return folded;
  return Const(evaluateNode(folded, VariableMap()));
}

// One pass from the leaves up. A rule sees simplified children, but a node that a rule builds is
// not examined again until the next pass.
ExprNode ParsedExpression::simplify(const ExprNode& node) {
  std::vector<ExprNode> children;
  children.reserve(node.getChildren().size());
  for (const ExprNode& child : node.getChildren()) children.push_back(simplify(child));
  ExprNode out;
  if (ApplySimplifyRule(node.getOperation(), children, out)) return out;
  return ExprNode(node.getOperation().copy(), std::move(children));
}

ExprNode ParsedExpression::substituteValuesInNode(const ExprNode& node, const VariableMap& variables) {
  if (Kind(node) == O::VARIABLE) {
    const auto found = variables.find(static_cast<const O::Variable&>(node.getOperation()).getName());
    // A variable missing from the map falls through and is copied, so a partial map leaves an
    // expression in the remaining variables.
    if (found != variables.end()) return Const(found->second);
  }
  std::vector<ExprNode> children;
  children.reserve(node.getChildren().size());
  for (const ExprNode& child : node.getChildren()) children.push_back(substituteValuesInNode(child, variables));
  return ExprNode(node.getOperation().copy(), std::move(children));
}

ExprNode ParsedExpression::replaceVariablesInNode(const ExprNode& node,
                                                  const std::map<std::string, std::string>& replacements) {
  if (Kind(node) == O::VARIABLE) {
    const auto found = replacements.find(static_cast<const O::Variable&>(node.getOperation()).getName());
    // The new name is not looked up again, so mapping x to y and y to x together swaps them: x - y
    // becomes y - x.
    if (found != replacements.end()) return ExprNode(new O::Variable(found->second));
  }
  std::vector<ExprNode> children;
  children.reserve(node.getChildren().size());
  for (const ExprNode& child : node.getChildren()) children.push_back(replaceVariablesInNode(child, replacements));
  return ExprNode(node.getOperation().copy(), std::move(children));
}

ExprNode ParsedExpression::differentiateNode(const ExprNode& node, const std::string& variable) {
  std::vector<ExprNode> derivatives;
  derivatives.reserve(node.getChildren().size());
  for (const ExprNode& child : node.getChildren()) derivatives.push_back(differentiateNode(child, variable));
  // The operation combines the original children with their derivatives, matched by position, as
  // the chain rule needs both.
  return node.getOperation().derive(node.getChildren(), std::move(derivatives), variable);
}

ExprNode ParsedExpression::reduceNode(const ExprNode& node) {
  ExprNode tree = foldConstants(node);
  // A NaN constant never equals itself, so the stop test counts two NaN constants as
  // equal; the pass limit ends any other cycle.
  for (int pass = 0; pass < kMaxSimplifyPasses; ++pass) {
    // 5 - (-x) takes three passes: the first gives 5 + x, the second AddConstant(5) over x, and
    // the third changes nothing and ends the loop.
    ExprNode next = simplify(tree);
    if (ExprNode::equal(next, tree, true)) break;
    tree = std::move(next);
  }
  return tree;
}

}  // namespace Lepton
