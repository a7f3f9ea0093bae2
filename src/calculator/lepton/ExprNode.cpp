/*
 * Builds, compares and prints expression trees whose nodes own their operation and children by
 * value. The constructors that take an operation end in finishConstruction, which checks the shape
 * and derives the node's hash from its operation and its children's stored hashes. Copies and
 * moves carry that hash along, and equal uses it to reject differing trees before it walks them.
 * Hash and comparison must therefore agree: what equal accepts has to hash alike, including
 * crossed children and NaN constants.
 */
#include "calculator/lepton/ExprNode.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <ostream>
#include <utility>

#include "calculator/lepton/Exception.h"
#include "calculator/lepton/Operation.h"

namespace Lepton {

ExprNode::ExprNode() = default;

// The member already owns the operation when the body runs, so a throw from finishConstruction
// still frees it.
ExprNode::ExprNode(Operation* operation) : operation_(operation) { finishConstruction(); }

ExprNode::ExprNode(Operation* operation, ExprNode child) : operation_(operation) {
  children_.push_back(std::move(child));
  finishConstruction();
}

ExprNode::ExprNode(Operation* operation, ExprNode child1, ExprNode child2) : operation_(operation) {
  children_.reserve(2);
  children_.push_back(std::move(child1));
  children_.push_back(std::move(child2));
  finishConstruction();
}

ExprNode::ExprNode(Operation* operation, std::vector<ExprNode> children)
    : operation_(operation), children_(std::move(children)) {
  finishConstruction();
}

// The copied subtree is equal to the source, so its hash is taken over instead of computed again.
// An empty node copies to an empty node.
ExprNode::ExprNode(const ExprNode& node)
    : operation_(node.operation_ ? node.operation_->copy() : nullptr), children_(node.children_), hash_(node.hash_) {}

ExprNode::ExprNode(ExprNode&& node) noexcept = default;

ExprNode& ExprNode::operator=(const ExprNode& node) {
  if (this != &node) {
    // Copying first keeps this node intact if the copy throws, and allows assigning a node from
    // one of its own descendants.
    ExprNode copy(node);
    *this = std::move(copy);
  }
  return *this;
}

ExprNode& ExprNode::operator=(ExprNode&& node) noexcept = default;

ExprNode::~ExprNode() = default;

namespace {

// The result depends on the order of mixing, so swapped children normally give another hash.
std::size_t Mix(std::size_t seed, std::size_t value) {
  return seed ^ (value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
}

// Equal values hash alike: 0 and -0, and every NaN (which the stop test of the
// simplification may count as equal).
std::size_t ValueHash(double value) {
  if (std::isnan(value)) return 0x7ff8;
  return std::hash<double>()(value == 0.0 ? 0.0 : value);
}

std::size_t OperationHash(const Operation& op) {
  const std::size_t hash = std::hash<int>()(op.getKind());
  switch (op.getKind()) {
    case Operation::CONSTANT:
      return Mix(hash, ValueHash(static_cast<const Operation::Constant&>(op).getValue()));
    case Operation::ADD_CONSTANT:
      return Mix(hash, ValueHash(static_cast<const Operation::AddConstant&>(op).getValue()));
    case Operation::MULTIPLY_CONSTANT:
      return Mix(hash, ValueHash(static_cast<const Operation::MultiplyConstant&>(op).getValue()));
    case Operation::POWER_CONSTANT:
      return Mix(hash, ValueHash(static_cast<const Operation::PowerConstant&>(op).getValue()));
    case Operation::VARIABLE:
    case Operation::CUSTOM:
      return Mix(hash, std::hash<std::string>()(op.getText()));
    default:
      return hash;
  }
}

bool OperationsDiffer(const Operation& a, const Operation& b, bool nanConstantsEqual) {
  // Only plain constants get this exception; a NaN inside an AddConstant, for example, still makes
  // two operations differ.
  if (nanConstantsEqual && a.getKind() == Operation::CONSTANT && b.getKind() == Operation::CONSTANT &&
      std::isnan(static_cast<const Operation::Constant&>(a).getValue()) &&
      std::isnan(static_cast<const Operation::Constant&>(b).getValue()))
    return false;
  return a != b;
}

}  // namespace

void ExprNode::finishConstruction() {
  // MakeOperationOfKind returns null for kinds it cannot build; such a null ends here as an
  // exception.
  if (!operation_) throw Exception("Parse error: missing operation");
  if (operation_->getArgumentCount() != static_cast<int>(children_.size()))
    throw Exception("Parse error: wrong number of arguments to function: " + operation_->getText());
  hash_ = OperationHash(*operation_);
  // Mixing the smaller child hash first gives a, b and b, a the same result, which the crossed
  // comparison in equal relies on.
  if (operation_->isCommutative() && children_.size() == 2) {
    hash_ = Mix(hash_, std::min(children_[0].hash_, children_[1].hash_));
    hash_ = Mix(hash_, std::max(children_[0].hash_, children_[1].hash_));
  } else {
    for (const ExprNode& child : children_) hash_ = Mix(hash_, child.hash_);
  }
}

bool ExprNode::equal(const ExprNode& a, const ExprNode& b, bool nanConstantsEqual) {
  // Two empty nodes are equal, an empty and a filled one are not. The lines below may then
  // dereference both operations.
  if (!a.operation_ || !b.operation_) return !a.operation_ && !b.operation_;
  // Different hashes prove inequality, but equal hashes may collide, so the full comparison still
  // follows.
  if (a.hash_ != b.hash_) return false;
  if (OperationsDiffer(*a.operation_, *b.operation_, nanConstantsEqual)) return false;
  const auto& ca = a.children_;
  const auto& cb = b.children_;
  if (ca.size() != cb.size()) return false;
  if (a.operation_->isCommutative() && ca.size() == 2) {
    // The crossed pairing is tried only if the straight one fails; the hash test at the start of
    // each call cuts off most wrong pairings.
    return (equal(ca[0], cb[0], nanConstantsEqual) && equal(ca[1], cb[1], nanConstantsEqual)) ||
           (equal(ca[0], cb[1], nanConstantsEqual) && equal(ca[1], cb[0], nanConstantsEqual));
  }
  for (std::size_t i = 0; i < ca.size(); ++i)
    if (!equal(ca[i], cb[i], nanConstantsEqual)) return false;
  return true;
}

bool ExprNode::operator!=(const ExprNode& node) const { return !equal(*this, node, false); }

void ExprNode::writeTo(std::ostream& stream, const ExprNode& node) {
  if (!node.operation_) return;
  const Operation& op = *node.operation_;
  const auto& children = node.children_;
  // Operands are always parenthesised, so the text shows the tree's grouping without any
  // precedence rules.
  if (op.isInfix() && children.size() == 2) {
    stream << "(";
    writeTo(stream, children[0]);
    stream << ")" << op.getText() << "(";
    writeTo(stream, children[1]);
    stream << ")";
  } else if (op.isInfix() && children.size() == 1) {
    stream << "(";
    writeTo(stream, children[0]);
    stream << ")" << op.getText();
  } else {
    stream << op.getText();
    if (!children.empty()) {
      stream << "(";
      for (std::size_t i = 0; i < children.size(); ++i) {
        if (i > 0) stream << ", ";
        writeTo(stream, children[i]);
      }
      stream << ")";
    }
  }
}

}  // namespace Lepton
