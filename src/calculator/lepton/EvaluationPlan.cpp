/*
 * Flattens an expression tree into a list of steps over one array of numbers, so that repeated
 * evaluation needs no tree walk. The constructor reduces the expression and compiles it children
 * first, giving each distinct node one slot in workspace_. Variables get a slot but no step: the
 * caller writes their values through getVariableReference and then calls evaluate, which runs the
 * steps in order. Evaluation writes into the plan's own arrays, so threads running at the same
 * time need a copy each.
 */
#include "calculator/lepton/EvaluationPlan.h"

#include "calculator/lepton/Exception.h"
#include "calculator/lepton/ParsedExpression.h"

namespace Lepton {

// Bookkeeping for one compilation: nodes and slots grow together, so an index found through byHash
// fits both.
struct EvaluationPlan::Compiled {
  std::vector<const ExprNode*> nodes;
  std::vector<int> slots;
  std::unordered_multimap<std::size_t, std::size_t> byHash;  // node hash -> index in nodes
};

EvaluationPlan::EvaluationPlan(const ParsedExpression& expression) {
  // Must stay alive until compile returns, because Compiled keeps pointers to its nodes.
  const ParsedExpression reduced = expression.reduce();
  Compiled compiled;
  compile(reduced.root(), compiled);
}

// The copied steps still point at the other plan's operations, so each is redirected to its own
// clone; this relies on stepOperation_ and steps_ having one entry per step in the same order. The
// workspace is only sized and zeroed, so variable values do not come along and must be set again.
EvaluationPlan::EvaluationPlan(const EvaluationPlan& other)
    : steps_(other.steps_), argumentSlots_(other.argumentSlots_), variableSlots_(other.variableSlots_),
      variableNames_(other.variableNames_), workspace_(other.workspace_.size(), 0.0),
      argValues_(other.argValues_.size(), 0.0) {
  stepOperation_.reserve(other.stepOperation_.size());
  for (std::size_t i = 0; i < other.stepOperation_.size(); ++i) {
    stepOperation_.emplace_back(other.stepOperation_[i]->copy());
    steps_[i].operation = stepOperation_.back().get();
  }
}

EvaluationPlan& EvaluationPlan::operator=(const EvaluationPlan& other) {
  if (this != &other) {
    // The copy is complete before it is moved in, so a failure while copying leaves this plan
    // unchanged.
    EvaluationPlan copy(other);
    *this = std::move(copy);
  }
  return *this;
}

EvaluationPlan::~EvaluationPlan() = default;

// The hash only narrows the candidates; unequal nodes may share one, so equality decides. The
// lowest index wins, whatever order the multimap returns, and -1 means the node is new.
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

  // Taken only after the children are compiled, since they extend the workspace themselves; an
  // operand's slot is therefore filled before its user's step runs.
  const int slot = static_cast<int>(workspace_.size());
  if (node.getOperation().getKind() == Operation::VARIABLE) {
    const std::string& name = static_cast<const Operation::Variable&>(node.getOperation()).getName();
    variableSlots_[name] = slot;
    variableNames_.insert(name);
  } else {
    // Operands in neighbouring slots can be read in place: for x+y in slots 0 and 1, first is 0
    // and count stays 1. For x*x the slots are 0 and 0, so they go into argumentSlots_, first is
    // their position there and count is 2. A single operand is always consecutive, so a count of 1
    // can only mean reading in place.
    bool consecutive = true;
    for (std::size_t i = 1; i < childSlots.size(); ++i) consecutive = consecutive && childSlots[i] == childSlots[i - 1] + 1;
    stepOperation_.emplace_back(node.getOperation().copy());
    const Operation& op = *stepOperation_.back();
    Step step{&op, slot, 0, 1, op.getKind(), 0.0};
    if (step.kind == Operation::ADD_CONSTANT) step.constant = static_cast<const Operation::AddConstant&>(op).getValue();
    if (step.kind == Operation::MULTIPLY_CONSTANT)
      step.constant = static_cast<const Operation::MultiplyConstant&>(op).getValue();
    if (!childSlots.empty() && consecutive) {
      step.first = childSlots[0];  // a step without children reads slot 0 and ignores it
    } else if (!childSlots.empty()) {
      step.first = static_cast<int>(argumentSlots_.size());
      step.count = static_cast<int>(childSlots.size());
      argumentSlots_.insert(argumentSlots_.end(), childSlots.begin(), childSlots.end());
      // The buffer is shared by all gathered steps and so must fit the longest argument list.
      if (argValues_.size() < childSlots.size()) argValues_.resize(childSlots.size(), 0.0);
    }
    steps_.push_back(step);
  }
  compiled.byHash.emplace(node.getHash(), compiled.nodes.size());
  compiled.nodes.push_back(&node);
  compiled.slots.push_back(slot);
  workspace_.push_back(0.0);
  return slot;
}

// The reference points into workspace_, which does not grow after construction; assigning to the
// plan replaces that array, so fetch the reference again afterwards. A name the reduced expression
// does not use throws.
double& EvaluationPlan::getVariableReference(const std::string& name) {
  const auto found = variableSlots_.find(name);
  if (found == variableSlots_.end()) throw Exception("getVariableReference: Unknown variable '" + name + "'");
  return workspace_[static_cast<std::size_t>(found->second)];
}

double EvaluationPlan::evaluate() {
  double* workspace = workspace_.data();
  double* argValues = argValues_.data();
  const int* slots = argumentSlots_.data();
  for (const Step& step : steps_) {
    double value;
    if (step.count == 1) {
      const double* a = workspace + step.first;
      // The commonest arithmetic inline, exactly as the operations compute it.
      switch (step.kind) {
        case Operation::ADD: value = a[0] + a[1]; break;
        case Operation::SUBTRACT: value = a[0] - a[1]; break;
        case Operation::MULTIPLY: value = a[0] * a[1]; break;
        case Operation::DIVIDE: value = a[0] / a[1]; break;
        case Operation::NEGATE: value = -a[0]; break;
        case Operation::ADD_CONSTANT: value = step.constant + a[0]; break;
        case Operation::MULTIPLY_CONSTANT: value = step.constant * a[0]; break;
        default: value = step.operation->evaluate(a, noVariables_);
      }
    } else {
      for (int j = 0; j < step.count; ++j) argValues[j] = workspace[slots[step.first + j]];
      value = step.operation->evaluate(argValues, noVariables_);
    }
    workspace[step.target] = value;
  }
  // The root is compiled last and so owns the last slot; for an expression that is just a variable
  // there are no steps, and this returns the value the caller set.
  return workspace_.back();
}

}  // namespace Lepton
