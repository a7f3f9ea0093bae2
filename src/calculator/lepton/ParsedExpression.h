#pragma once
// The result of a parse: one expression tree. It evaluates the tree for a map of variable
// values and offers the library's rewritings (folding, simplification, substitution,
// renaming, differentiation) and the two flattened forms. Every rewriting returns a new
// expression and leaves this one unchanged.

#include <iosfwd>
#include <map>
#include <string>

#include "calculator/lepton/ExprNode.h"
#include "calculator/lepton/Operation.h"

namespace Lepton {

class EvaluationPlan;
class StackProgram;

class ParsedExpression {
 public:
  // Simplification stops after this many passes even when the tree still changes.
  static constexpr int kMaxSimplifyPasses = 100;

  // An empty expression: every operation throws.
  ParsedExpression();
  explicit ParsedExpression(ExprNode rootNode);

  const ExprNode& root() const;
  double evaluate() const;
  double evaluate(const VariableMap& variables) const;
  ParsedExpression reduce() const;
  ParsedExpression reduceWithValues(const VariableMap& variables) const;
  ParsedExpression differentiate(const std::string& variable) const;
  ParsedExpression renameVariables(const std::map<std::string, std::string>& replacements) const;
  std::ostream& writeTo(std::ostream& stream) const;
  EvaluationPlan createPlan() const;
  StackProgram createStackProgram() const;

  static double evaluateNode(const ExprNode& node, const VariableMap& variables);
  static ExprNode foldConstants(const ExprNode& node);
  static ExprNode simplify(const ExprNode& node);
  static ExprNode substituteValuesInNode(const ExprNode& node, const VariableMap& variables);
  static ExprNode replaceVariablesInNode(const ExprNode& node, const std::map<std::string, std::string>& replacements);
  static ExprNode differentiateNode(const ExprNode& node, const std::string& variable);

 private:
  // Fold once, then simplify until the tree stops changing (or the pass limit).
  static ExprNode reduceNode(const ExprNode& node);

  ExprNode root_;
};

}  // namespace Lepton
