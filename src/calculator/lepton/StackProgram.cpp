/*
 * Flattens an expression tree into a list of operations and runs it without recursion. The program
 * owns copies of the operations, so it does not depend on the expression afterwards. index()
 * derives the argument counts, stack size and variable table that evaluate() relies on, so it must
 * follow the filling of operations_.
 */
#include "calculator/lepton/StackProgram.h"

#include <algorithm>

#include "calculator/lepton/ParsedExpression.h"

namespace Lepton {

StackProgram::StackProgram(const ParsedExpression& expression) {
  appendNode(expression.root());
  index();
}

StackProgram::StackProgram(const StackProgram& other) {
  operations_.reserve(other.operations_.size());
  for (const auto& op : other.operations_) operations_.emplace_back(op->copy());
  // The tables are rebuilt, not copied. index() appends to them, so it must run once per object,
  // on empty tables.
  index();
}

void StackProgram::index() {
  int depth = 0;
  for (const auto& op : operations_) {
    const int count = op->getArgumentCount();
    maxArgs_ = std::max(maxArgs_, count);
    // An operation takes its arguments and leaves one result. For a - b * c the order is c, b, *,
    // a, -, with depths 1, 2, 1, 2, 1, so the stack size is 2.
    depth += 1 - count;
    stackSize_ = std::max(stackSize_, depth);
    argumentCounts_.push_back(count);
    int variable = -1;
    if (op->getKind() == Operation::VARIABLE) {
      const std::string& name = static_cast<const Operation::Variable&>(*op).getName();
      const auto found = std::find(variableNames_.begin(), variableNames_.end(), name);
      // For a new name this is the current size, the place where push_back then puts it.
      variable = static_cast<int>(found - variableNames_.begin());
      if (found == variableNames_.end()) variableNames_.push_back(name);
    }
    variableIndex_.push_back(variable);
  }
}

StackProgram& StackProgram::operator=(const StackProgram& other) {
  if (this != &other) {
    // The copy is finished before this object changes, so an exception while copying leaves it
    // intact.
    StackProgram copy(other);
    *this = std::move(copy);
  }
  return *this;
}

StackProgram::~StackProgram() = default;

void StackProgram::appendNode(const ExprNode& node) {
  const std::vector<ExprNode>& children = node.getChildren();
  // The stack grows downward, so the last child goes first and the first child ends lowest, where
  // the arguments begin.
  for (auto it = children.rbegin(); it != children.rend(); ++it) appendNode(*it);
  operations_.emplace_back(node.getOperation().copy());
}

double StackProgram::evaluate() const { return evaluate(VariableMap()); }

// The arguments of an operation lie in child order from the current position on; its
// result replaces them one below the last.
double StackProgram::evaluate(const VariableMap& variables) const {
  // One allocation: the variables' values after the stack.
  const std::size_t stackLength = static_cast<std::size_t>(stackSize_) + 1;
  std::vector<double> memory(stackLength + variableNames_.size(), 0.0);
  double* stack = memory.data();
  double* values = stack + stackLength;
  for (std::size_t i = 0; i < variableNames_.size(); ++i) values[i] = VariableValue(variables, variableNames_[i]);
  int position = stackSize_;
  const std::size_t count = operations_.size();
  for (std::size_t i = 0; i < count; ++i) {
    const int variable = variableIndex_[i];
    const double value = variable >= 0 ? values[variable] : operations_[i]->evaluate(stack + position, variables);
    position += argumentCounts_[i] - 1;
    stack[position] = value;
  }
  return stack[stackSize_ - 1];
}

}  // namespace Lepton
