#pragma once
// A flattened form of an expression: a list of steps over a workspace of doubles, in which
// equal subtrees of the reduced tree are computed once and variables are slots that the
// caller fills in place. Evaluating it allocates nothing.

#include <cstddef>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "calculator/lepton/Operation.h"

namespace Lepton {

class ParsedExpression;

class EvaluationPlan {
 public:
  explicit EvaluationPlan(const ParsedExpression& expression);
  // A copy gets its own workspace, filled with 0.
  EvaluationPlan(const EvaluationPlan& other);
  EvaluationPlan& operator=(const EvaluationPlan& other);
  EvaluationPlan(EvaluationPlan&&) noexcept = default;
  EvaluationPlan& operator=(EvaluationPlan&&) noexcept = default;
  ~EvaluationPlan();

  // The slot through which the caller sets the variable's value.
  double& getVariableReference(const std::string& name);
  const std::set<std::string>& getVariables() const { return variableNames_; }
  double evaluate();
  int getStepCount() const { return static_cast<int>(steps_.size()); }

 private:
  struct Compiled;

  int compile(const ExprNode& node, Compiled& compiled);
  // The first compiled node equal to this one, or -1.
  int findStep(const ExprNode& node, const Compiled& compiled) const;

  // One step: its operation, its target slot, and its arguments: read in place from slot
  // `first` when count is 1, else the `count` slots listed from argumentSlots_[first] on.
  struct Step {
    const Operation* operation;
    int target;
    int first;
    int count;
    int kind;         // the operation's kind, for the arithmetic done without a virtual call
    double constant;  // the value of an AddConstant or MultiplyConstant
  };

  std::vector<Step> steps_;
  std::vector<int> argumentSlots_;
  std::vector<std::unique_ptr<Operation>> stepOperation_;
  std::map<std::string, int> variableSlots_;
  std::set<std::string> variableNames_;
  std::vector<double> workspace_;
  std::vector<double> argValues_;
  VariableMap noVariables_;
};

}  // namespace Lepton
