#pragma once
// Turns an expression text into a tree: tokens, then operator precedence, with function
// names from a fixed table, subexpression definitions after ";" and the root operator
// "@" and the power operator ">" that binds tighter than everything else. Every error is
// thrown as one of the library's three exception classes.

#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "calculator/lepton/ParsedExpression.h"

namespace Lepton {

class Operation;
class UserFunction;

class Token {
 public:
  enum Type { Number, Operator, Variable, Function, LeftParen, RightParen, Comma, Whitespace };

  Token(std::string text, Type type) : text_(std::move(text)), type_(type) {}
  // A Function token's text includes its "(".
  const std::string& getText() const { return text_; }
  Type getType() const { return type_; }

 private:
  std::string text_;
  Type type_;
};

using CustomFunctionMap = std::map<std::string, UserFunction*>;

// Appends one ")" for every "(" that is not closed.
void AppendMissingParentheses(std::string& text);

class ExpressionParser {
 public:
  // Trees deeper than this, or parses making more nodes than kMaxNodes, are refused: every
  // walk of a tree recurses once per level, and a subexpression used twice per definition
  // doubles with each definition.
  static constexpr int kMaxDepth = 1000;
  static constexpr std::size_t kMaxNodes = 100000;

  ExpressionParser();

  ParsedExpression parse(const std::string& expression) const;
  ParsedExpression parseWithFunctions(const std::string& expression, const CustomFunctionMap& customFunctions) const;

  // The tokens of the text, without the white space.
  static std::vector<Token> tokenize(const std::string& text);
  static Token nextToken(const std::string& text, std::size_t start);
  // Parses from pos (advanced past what it used) at the minimum precedence.
  ExprNode parseByPrecedence(const std::vector<Token>& tokens, int& pos, const CustomFunctionMap& customFunctions,
                             const std::map<std::string, ExprNode>& subexpressionDefs, int precedence) const;
  // New operations, owned by the caller.
  Operation* makeFunction(const std::string& tokenText, const CustomFunctionMap& customFunctions) const;
  static Operation* makeOperator(const std::string& text);

  static std::string trim(const std::string& text);
  static std::string joinTokens(const std::vector<Token>& tokens);
  static bool isNumberCharacter(char c);
  // Puts "*" between a number and a function name that directly follows it.
  static void insertImplicitMultiplication(std::string& text);

 private:
  struct Built;
  struct Definition;
  struct State;
  using Definitions = std::map<std::string, Definition>;

  Built parseLevel(State& state, int precedence) const;
  Built parseOperand(State& state) const;
  Built parseFunctionCall(State& state) const;
  Built parseMain(const std::string& text, State& state, bool subexpression) const;

  const std::map<std::string, int>* functions_;
};

}  // namespace Lepton
