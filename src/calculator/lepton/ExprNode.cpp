#include "calculator/lepton/ExprNode.h"

#include <cmath>
#include <ostream>
#include <utility>

#include "calculator/lepton/Exception.h"
#include "calculator/lepton/Operation.h"

namespace Lepton {

ExprNode::ExprNode() = default;

ExprNode::ExprNode(Operation* operation) : operation_(operation) { checkArgumentCount(); }

ExprNode::ExprNode(Operation* operation, ExprNode child) : operation_(operation) {
  children_.push_back(std::move(child));
  checkArgumentCount();
}

ExprNode::ExprNode(Operation* operation, ExprNode child1, ExprNode child2) : operation_(operation) {
  children_.reserve(2);
  children_.push_back(std::move(child1));
  children_.push_back(std::move(child2));
  checkArgumentCount();
}

ExprNode::ExprNode(Operation* operation, std::vector<ExprNode> children)
    : operation_(operation), children_(std::move(children)) {
  checkArgumentCount();
}

ExprNode::ExprNode(const ExprNode& node)
    : operation_(node.operation_ ? node.operation_->copy() : nullptr), children_(node.children_) {}

ExprNode::ExprNode(ExprNode&& node) noexcept = default;

ExprNode& ExprNode::operator=(const ExprNode& node) {
  if (this != &node) {
    ExprNode copy(node);
    *this = std::move(copy);
  }
  return *this;
}

ExprNode& ExprNode::operator=(ExprNode&& node) noexcept = default;

ExprNode::~ExprNode() = default;

void ExprNode::checkArgumentCount() const {
  if (!operation_) throw Exception("Parse error: missing operation");
  if (operation_->getArgumentCount() != static_cast<int>(children_.size()))
    throw Exception("Parse error: wrong number of arguments to function: " + operation_->getText());
}

namespace {

bool OperationsDiffer(const Operation& a, const Operation& b, bool nanConstantsEqual) {
  if (nanConstantsEqual && a.getKind() == Operation::CONSTANT && b.getKind() == Operation::CONSTANT &&
      std::isnan(static_cast<const Operation::Constant&>(a).getValue()) &&
      std::isnan(static_cast<const Operation::Constant&>(b).getValue()))
    return false;
  return a != b;
}

}  // namespace

bool ExprNode::equal(const ExprNode& a, const ExprNode& b, bool nanConstantsEqual) {
  if (!a.operation_ || !b.operation_) return !a.operation_ && !b.operation_;
  if (OperationsDiffer(*a.operation_, *b.operation_, nanConstantsEqual)) return false;
  const auto& ca = a.children_;
  const auto& cb = b.children_;
  if (ca.size() != cb.size()) return false;
  if (a.operation_->isCommutative() && ca.size() == 2) {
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
