#include "calculator/lepton/EvaluationPlan.h"

#include "calculator/lepton/Exception.h"
#include "calculator/lepton/ParsedExpression.h"

namespace Lepton {

struct EvaluationPlan::Compiled {
  std::vector<const ExprNode*> nodes;
  std::vector<int> slots;
  std::unordered_multimap<std::size_t, std::size_t> byHash;  // node hash -> index in nodes
};

EvaluationPlan::EvaluationPlan(const ParsedExpression& expression) {
  const ParsedExpression reduced = expression.reduce();
  Compiled compiled;
  compile(reduced.root(), compiled);
}

EvaluationPlan::EvaluationPlan(const EvaluationPlan& other)
    : arguments_(other.arguments_), target_(other.target_), variableSlots_(other.variableSlots_),
      variableNames_(other.variableNames_), workspace_(other.workspace_.size(), 0.0),
      argValues_(other.argValues_.size(), 0.0) {
  stepOperation_.reserve(other.stepOperation_.size());
  for (const auto& op : other.stepOperation_) stepOperation_.emplace_back(op->copy());
}

EvaluationPlan& EvaluationPlan::operator=(const EvaluationPlan& other) {
  if (this != &other) {
    EvaluationPlan copy(other);
    *this = std::move(copy);
  }
  return *this;
}

EvaluationPlan::~EvaluationPlan() = default;

int EvaluationPlan::findStep(const ExprNode& node, const Compiled& compiled) const {
  std::size_t first = compiled.nodes.size();
  const auto range = compiled.byHash.equal_range(node.getHash());
  for (auto it = range.first; it != range.second; ++it) {
    if (it->second < first && *compiled.nodes[it->second] == node) first = it->second;
  }
  return first == compiled.nodes.size() ? -1 : static_cast<int>(first);
}

// Compiles the node and returns its workspace slot; an equal node compiled before lends
// its slot.
int EvaluationPlan::compile(const ExprNode& node, Compiled& compiled) {
  const int existing = findStep(node, compiled);
  if (existing >= 0) return compiled.slots[static_cast<std::size_t>(existing)];
  const std::vector<ExprNode>& children = node.getChildren();
  std::vector<int> childSlots;
  childSlots.reserve(children.size());
  for (const ExprNode& child : children) childSlots.push_back(compile(child, compiled));

  const int slot = static_cast<int>(workspace_.size());
  if (node.getOperation().getKind() == Operation::VARIABLE) {
    const std::string& name = static_cast<const Operation::Variable&>(node.getOperation()).getName();
    variableSlots_[name] = slot;
    variableNames_.insert(name);
  } else {
    std::vector<int> args;
    bool consecutive = true;
    for (std::size_t i = 1; i < childSlots.size(); ++i) consecutive = consecutive && childSlots[i] == childSlots[i - 1] + 1;
    if (childSlots.empty()) {
      args.push_back(0);
    } else if (consecutive) {
      args.push_back(childSlots[0]);
    } else {
      args = childSlots;
      if (argValues_.size() < args.size()) argValues_.resize(args.size(), 0.0);
    }
    arguments_.push_back(std::move(args));
    target_.push_back(slot);
    stepOperation_.emplace_back(node.getOperation().copy());
  }
  compiled.byHash.emplace(node.getHash(), compiled.nodes.size());
  compiled.nodes.push_back(&node);
  compiled.slots.push_back(slot);
  workspace_.push_back(0.0);
  return slot;
}

double& EvaluationPlan::getVariableReference(const std::string& name) {
  const auto found = variableSlots_.find(name);
  if (found == variableSlots_.end()) throw Exception("getVariableReference: Unknown variable '" + name + "'");
  return workspace_[static_cast<std::size_t>(found->second)];
}

double EvaluationPlan::evaluate() {
  const std::size_t steps = stepOperation_.size();
  for (std::size_t i = 0; i < steps; ++i) {
    const std::vector<int>& args = arguments_[i];
    double value;
    if (args.size() == 1) {
      value = stepOperation_[i]->evaluate(&workspace_[static_cast<std::size_t>(args[0])], noVariables_);
    } else {
      for (std::size_t j = 0; j < args.size(); ++j) argValues_[j] = workspace_[static_cast<std::size_t>(args[j])];
      value = stepOperation_[i]->evaluate(argValues_.data(), noVariables_);
    }
    workspace_[static_cast<std::size_t>(target_[i])] = value;
  }
  return workspace_.back();
}

}  // namespace Lepton
