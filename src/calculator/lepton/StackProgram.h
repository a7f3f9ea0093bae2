#pragma once
// A flattened form of an expression: its operations in postfix order (children from the
// last to the first, then the operation), evaluated on a stack of values.

#include <memory>
#include <string>
#include <vector>

#include "calculator/lepton/Operation.h"

namespace Lepton {

class ParsedExpression;

class StackProgram {
 public:
  explicit StackProgram(const ParsedExpression& expression);
  StackProgram(const StackProgram& other);
  StackProgram& operator=(const StackProgram& other);
  StackProgram(StackProgram&&) noexcept = default;
  StackProgram& operator=(StackProgram&&) noexcept = default;
  ~StackProgram();

  double evaluate() const;
  double evaluate(const VariableMap& variables) const;
  int getOperationCount() const { return static_cast<int>(operations_.size()); }
  const Operation& getOperation(int index) const { return *operations_.at(static_cast<std::size_t>(index)); }
  int getStackSize() const { return stackSize_; }
  int getMaxArgs() const { return maxArgs_; }

 private:
  void appendNode(const ExprNode& node);

  void index();

  std::vector<std::unique_ptr<Operation>> operations_;
  // Per operation: its argument count, and for a variable the index of its name in
  // variableNames_ (-1 otherwise), so each name is looked up once per evaluation.
  std::vector<int> argumentCounts_;
  std::vector<int> variableIndex_;
  std::vector<std::string> variableNames_;
  int maxArgs_ = 0;
  int stackSize_ = 0;
};

}  // namespace Lepton
