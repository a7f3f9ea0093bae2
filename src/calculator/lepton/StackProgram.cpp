#include "calculator/lepton/StackProgram.h"

#include <algorithm>

#include "calculator/lepton/ParsedExpression.h"

namespace Lepton {

StackProgram::StackProgram(const ParsedExpression& expression) {
  appendNode(expression.root());
  int depth = 0;
  for (const auto& op : operations_) {
    const int count = op->getArgumentCount();
    maxArgs_ = std::max(maxArgs_, count);
    depth += 1 - count;
    stackSize_ = std::max(stackSize_, depth);
  }
}

StackProgram::StackProgram(const StackProgram& other) : maxArgs_(other.maxArgs_), stackSize_(other.stackSize_) {
  operations_.reserve(other.operations_.size());
  for (const auto& op : other.operations_) operations_.emplace_back(op->copy());
}

StackProgram& StackProgram::operator=(const StackProgram& other) {
  if (this != &other) {
    StackProgram copy(other);
    *this = std::move(copy);
  }
  return *this;
}

StackProgram::~StackProgram() = default;

void StackProgram::appendNode(const ExprNode& node) {
  const std::vector<ExprNode>& children = node.getChildren();
  for (auto it = children.rbegin(); it != children.rend(); ++it) appendNode(*it);
  operations_.emplace_back(node.getOperation().copy());
}

double StackProgram::evaluate() const { return evaluate(VariableMap()); }

// The arguments of an operation lie in child order from the current position on; its
// result replaces them one below the last.
double StackProgram::evaluate(const VariableMap& variables) const {
  std::vector<double> stack(static_cast<std::size_t>(stackSize_) + 1, 0.0);
  int position = stackSize_;
  for (const auto& op : operations_) {
    const double value = op->evaluate(&stack[static_cast<std::size_t>(position)], variables);
    position += op->getArgumentCount() - 1;
    stack[static_cast<std::size_t>(position)] = value;
  }
  return stack[static_cast<std::size_t>(stackSize_ - 1)];
}

}  // namespace Lepton
