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
  int getStepCount() const { return static_cast<int>(stepOperation_.size()); }

 private:
  struct Compiled;

  int compile(const ExprNode& node, Compiled& compiled);
  // The first compiled node equal to this one, or -1.
  int findStep(const ExprNode& node, const Compiled& compiled) const;

  std::vector<std::vector<int>> arguments_;
  std::vector<int> target_;
  std::vector<std::unique_ptr<Operation>> stepOperation_;
  std::map<std::string, int> variableSlots_;
  std::set<std::string> variableNames_;
  std::vector<double> workspace_;
  std::vector<double> argValues_;
  VariableMap noVariables_;
};

}  // namespace Lepton
