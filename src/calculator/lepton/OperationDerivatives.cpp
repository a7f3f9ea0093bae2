// The derivative of every operation kind, as the tree it builds; simplification comes later.

#include "calculator/lepton/Exception.h"
#include "calculator/lepton/Operation.h"

namespace Lepton {

namespace {

using O = Operation;

ExprNode Const(double value) { return ExprNode(new O::Constant(value)); }
// Works only for operations with a default constructor. Those that carry a value go through Const,
// AddConst, MulConst or an explicit ExprNode.
template <class Op>
ExprNode Node(ExprNode a) { return ExprNode(new Op(), std::move(a)); }
template <class Op>
ExprNode Node(ExprNode a, ExprNode b) { return ExprNode(new Op(), std::move(a), std::move(b)); }
ExprNode AddConst(double value, ExprNode a) { return ExprNode(new O::AddConstant(value), std::move(a)); }
ExprNode MulConst(double value, ExprNode a) { return ExprNode(new O::MultiplyConstant(value), std::move(a)); }

// The chain rule's outer factor times the argument's derivative.
ExprNode Chain(ExprNode outer, ExprNode d0) { return Node<O::Multiply>(std::move(outer), std::move(d0)); }

// Total derivative of a user function: the sum over i of its partial derivative by argument i,
// applied to all the children, times the derivative of child i. Moves the entries out of
// childDerivs, so the caller must not read them afterwards.
ExprNode DeriveCustom(const O::Custom& op, const std::vector<ExprNode>& children,
                      std::vector<ExprNode>& childDerivs) {
  // Without arguments the loop would leave sum a default-constructed node instead of a zero.
  if (children.empty()) return Const(0);
  ExprNode sum;
  for (std::size_t i = 0; i < children.size(); ++i) {
    ExprNode term = Node<O::Multiply>(ExprNode(new O::Custom(op, static_cast<int>(i)), children), std::move(childDerivs[i]));
    // The first term becomes the sum itself, so f(u, v) gives f1*u' + f2*v' with no empty node in
    // front.
    sum = i == 0 ? std::move(term) : Node<O::Add>(std::move(sum), std::move(term));
  }
  return sum;
}

}  // namespace

// Expects one entry per argument in both children and childDerivs; the indexing is unchecked. The
// casts below rely on each kind number belonging to exactly one class.
ExprNode DeriveOperation(const Operation& operation, const std::vector<ExprNode>& children,
                         std::vector<ExprNode> childDerivs, const std::string& variable) {
  // Returns a copy, since the children still belong to the original tree and a rule may need the
  // same child several times.
  const auto c = [&](std::size_t i) { return children[i]; };
  // Each derivative is used once, so it is moved into the new tree.
  const auto d = [&](std::size_t i) { return std::move(childDerivs[i]); };
  switch (operation.getKind()) {
    // Step and Delta count as flat everywhere, their jump at 0 included.
    case O::CONSTANT:
    case O::STEP:
    case O::DELTA:
      return Const(0);
    // Every other variable is held constant.
    case O::VARIABLE:
      return Const(static_cast<const O::Variable&>(operation).getName() == variable ? 1 : 0);
    case O::CUSTOM:
      return DeriveCustom(static_cast<const O::Custom&>(operation), children, childDerivs);
    case O::ADD: return Node<O::Add>(d(0), d(1));
    case O::SUBTRACT: return Node<O::Subtract>(d(0), d(1));
    case O::MULTIPLY:
      return Node<O::Add>(Node<O::Multiply>(c(0), d(1)), Node<O::Multiply>(c(1), d(0)));
    // (b*a' - a*b') / b^2. For 1/x at x = 2: (2*0 - 1*1) / 4 = -0.25.
    case O::DIVIDE:
      return Node<O::Divide>(Node<O::Subtract>(Node<O::Multiply>(c(1), d(0)), Node<O::Multiply>(c(0), d(1))),
                             Node<O::Square>(c(1)));
    // Base and exponent may both depend on the variable: b*a^(b-1)*a' + ln(a)*a^b*b'. For x^3 at x
    // = 2 the first term gives 3*4*1 = 12 and the second is 0 because b' is 0.
    case O::POWER:
      return Node<O::Add>(
          Node<O::Multiply>(Node<O::Multiply>(c(1), Node<O::Power>(c(0), AddConst(-1, c(1)))), d(0)),
          Node<O::Multiply>(Node<O::Multiply>(Node<O::Log>(c(0)), Node<O::Power>(c(0), c(1))), d(1)));
    case O::NEGATE: return Node<O::Negate>(d(0));
    case O::SQRT: return Chain(MulConst(0.5, Node<O::Reciprocal>(Node<O::Sqrt>(c(0)))), d(0));
    case O::EXP: return Chain(Node<O::Exp>(c(0)), d(0));
    case O::LOG: return Chain(Node<O::Reciprocal>(c(0)), d(0));
    case O::SIN: return Chain(Node<O::Cos>(c(0)), d(0));
    case O::COS: return Chain(Node<O::Negate>(Node<O::Sin>(c(0))), d(0));
    case O::SEC: return Chain(Node<O::Multiply>(Node<O::Sec>(c(0)), Node<O::Tan>(c(0))), d(0));
    case O::CSC: return Chain(Node<O::Negate>(Node<O::Multiply>(Node<O::Csc>(c(0)), Node<O::Cot>(c(0)))), d(0));
    case O::TAN: return Chain(Node<O::Square>(Node<O::Sec>(c(0))), d(0));
    case O::COT: return Chain(Node<O::Negate>(Node<O::Square>(Node<O::Csc>(c(0)))), d(0));
    // 1/sqrt(1 - a^2), which is 1.25 at a = 0.6 and grows to infinity at a = 1 or -1.
    case O::ASIN:
      return Chain(Node<O::Reciprocal>(Node<O::Sqrt>(Node<O::Subtract>(Const(1), Node<O::Square>(c(0))))), d(0));
    case O::ACOS:
      return Chain(
          Node<O::Negate>(Node<O::Reciprocal>(Node<O::Sqrt>(Node<O::Subtract>(Const(1), Node<O::Square>(c(0)))))),
          d(0));
    case O::ATAN: return Chain(Node<O::Reciprocal>(AddConst(1, Node<O::Square>(c(0)))), d(0));
    case O::SINH: return Chain(Node<O::Cosh>(c(0)), d(0));
    case O::COSH: return Chain(Node<O::Sinh>(c(0)), d(0));
    case O::TANH: return Chain(Node<O::Subtract>(Const(1), Node<O::Square>(Node<O::Tanh>(c(0)))), d(0));
    // erfc is 1 - erf, so both share one formula and differ only in the sign of the scale.
    case O::ERF:
    case O::ERFC: {
      const double scale = operation.getKind() == O::ERF ? 1.1283791670955126 : -1.1283791670955126;
      return Chain(Node<O::Multiply>(Const(scale), Node<O::Exp>(Node<O::Negate>(Node<O::Square>(c(0))))), d(0));
    }
    case O::SQUARE: return Chain(MulConst(2, c(0)), d(0));
    case O::CUBE: return Chain(MulConst(3, Node<O::Square>(c(0))), d(0));
    case O::RECIPROCAL: return Chain(Node<O::Negate>(Node<O::Reciprocal>(Node<O::Square>(c(0)))), d(0));
    // The added constant has no slope, so the child's derivative is the whole result.
    case O::ADD_CONSTANT: return d(0);
    case O::MULTIPLY_CONSTANT: return MulConst(static_cast<const O::MultiplyConstant&>(operation).getValue(), d(0));
    // The exponent drops by one and the old one becomes a factor: value 3 at a = 2 gives 3 * 2^2 =
    // 12.
    case O::POWER_CONSTANT: {
      const double value = static_cast<const O::PowerConstant&>(operation).getValue();
      return Chain(MulConst(value, ExprNode(new O::PowerConstant(value - 1), c(0))), d(0));
    }
    case O::MIN:
    case O::MAX: {
      // s is 1 where the first child is at least the second, otherwise 0. It is used twice below,
      // so it is copied and not moved.
      const ExprNode s = Node<O::Step>(Node<O::Subtract>(c(0), c(1)));
      // Min takes the second child's slope where the first is larger; Max the first's.
      const std::size_t taken = operation.getKind() == O::MIN ? 1 : 0;
      // s - 1 is 0 or -1, so the subtraction keeps exactly one slope. Min of 5 and 3: s = 1 gives
      // b'*1 - a'*0 = b'. Min of 3 and 5: s = 0 gives b'*0 - a'*(-1) = a'. On a tie s is 1 and the
      // taken child wins.
      return Node<O::Subtract>(Node<O::Multiply>(d(taken), s), Node<O::Multiply>(d(1 - taken), AddConst(-1, s)));
    }
    // 2*step - 1 is the sign of the argument: -1 below zero, +1 from zero upwards, so the slope at
    // 0 is that of the right side.
    case O::ABS: return Node<O::Multiply>(d(0), AddConst(-1, MulConst(2, Node<O::Step>(c(0)))));
    // Kinds without a rule above, such as Root and the angle-unit functions, throw even when their
    // argument does not depend on the variable.
    default:
      throw Exception("differentiate not implemented");
  }
}

}  // namespace Lepton
