/*
 * Parses text by precedence climbing and returns a tree. parseWithFunctions cuts off the
 * definitions after semicolons, parses them from the last to the first, then parses the main
 * expression with them at hand. parseLevel reads an operand through parseOperand and joins
 * operators to it; parentheses, unary minus and function arguments lead back into parseLevel. A
 * State carries the reading position and nesting, while one node counter is shared by the States
 * of a whole parse, so the size limit covers definitions and their copies too.
 */
#include "calculator/lepton/ExpressionParser.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <utility>

#include "calculator/lepton/Exception.h"
#include "calculator/lepton/Operation.h"

namespace Lepton {

namespace {

// These three arrays share one index: position 2 is "*", MULTIPLY and precedence 1. A new operator
// needs an entry in each, and the length 7 in IsOperator and OperatorIndex must grow with them.
constexpr const char* kOperators = "+-*/^@>";
constexpr int kOperatorKinds[] = {Operation::ADD,   Operation::SUBTRACT, Operation::MULTIPLY, Operation::DIVIDE,
                                  Operation::POWER, Operation::ROOT,     Operation::PRIOR_POWER};
// Higher numbers bind tighter: "2^3>2" groups as 2^(3>2), as 5 exceeds 3.
constexpr int kOperatorPrecedence[] = {0, 0, 1, 1, 3, 3, 5};
// The unary minus binds looser than "^", "@" and ">", tighter than "*" and "/".
constexpr int kNegatePrecedence = 2;

// Built once, on first use, from the texts in OperationKindText, so a function's name is spelled
// in one place. Kinds outside the two ranges, such as the binary operators, cannot be called by
// name.
const std::map<std::string, int>& FunctionTable() {
  static const std::map<std::string, int> table = [] {
    std::map<std::string, int> names;
    for (int kind = Operation::SQRT; kind <= Operation::RECIPROCAL; ++kind) names[OperationKindText(kind)] = kind;
    for (int kind = Operation::MIN; kind < Operation::KIND_COUNT; ++kind) names[OperationKindText(kind)] = kind;
    return names;
  }();
  return table;
}

// The cast matters for bytes above 127: where char is signed they are negative, and isspace is
// undefined for such values.
bool IsSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsOperator(char c) { return c != '\0' && std::char_traits<char>::find(kOperators, 7, c) != nullptr; }

int OperatorIndex(char c) {
  const char* found = std::char_traits<char>::find(kOperators, 7, c);
  return found ? static_cast<int>(found - kOperators) : -1;
}

[[noreturn]] void ThrowTooDeep() { throw ExceptionCritical("Parse error: expression nested too deeply"); }
[[noreturn]] void ThrowTooLarge() { throw ExceptionCritical("Parse error: expression too large"); }

// Depth and node count of a tree handed in from outside (the public parseByPrecedence).
void Measure(const ExprNode& node, int level, int& depth, std::size_t& size) {
  // Results add to what the caller passes in, so depth and size must start at 0.
  depth = std::max(depth, level);
  ++size;
  for (const ExprNode& child : node.getChildren()) Measure(child, level + 1, depth, size);
}

}  // namespace

// A subtree with its measures, so the limits can be checked without walking it again. A leaf has
// depth 1 and size 1; "max(1, 2+3)" has depth 3 and size 5.
struct ExpressionParser::Built {
  ExprNode node;
  int depth = 1;
  std::size_t size = 1;
};

// A parsed subexpression, copied into the tree at each use; its size is charged to the node count
// again each time.
struct ExpressionParser::Definition {
  ExprNode node;
  int depth = 1;
  std::size_t size = 1;
};

// The tokens come from a list, or are read from the text one at a time as the parse needs
// them, so a text that fails early (a million "+") is not split into tokens first.
struct ExpressionParser::State {
  // Exactly one of tokens and text is set, and that choice selects the mode: index moves through a
  // list, offset and current through a text.
  const std::vector<Token>* tokens;
  std::size_t index;
  const std::string* text;
  const CustomFunctionMap& functions;
  const Definitions& definitions;
  std::size_t& nodes;  // made so far in the whole parse, subexpression copies included
  // The number of parseLevel calls now active, not the depth of the tree.
  int nesting = 0;
  std::size_t offset = 0;
  Token current{std::string(), Token::Whitespace};
  bool textEnded = false;

  State(const std::vector<Token>& list, std::size_t start, const CustomFunctionMap& customFunctions,
        const Definitions& defs, std::size_t& nodeCount)
      : tokens(&list), index(start), text(nullptr), functions(customFunctions), definitions(defs), nodes(nodeCount) {}
  State(const std::string& source, const CustomFunctionMap& customFunctions, const Definitions& defs,
        std::size_t& nodeCount)
      : tokens(nullptr), index(0), text(&source), functions(customFunctions), definitions(defs), nodes(nodeCount) {
    // Reads the first token at once, so AtEnd and Current are valid before any Advance.
    ReadToken();
  }

  bool AtEnd() const { return text ? textEnded : index >= tokens->size(); }
  // Must not be called at the end. In text mode the reference points to a token that the next
  // Advance overwrites.
  const Token& Current() const { return text ? current : (*tokens)[index]; }
  void Advance() {
    if (text)
      ReadToken();
    else
      ++index;
  }
  void ReadToken() {
    while (offset < text->size()) {
      Token token = nextToken(*text, offset);
      offset += token.getText().size();
      if (token.getType() != Token::Whitespace) {
        current = std::move(token);
        return;
      }
    }
    textEnded = true;
  }

  void Count(std::size_t added) {
    // Compares with the room left, so neither the subtraction nor a sum can wrap around: at 99990
    // nodes, adding 10 passes and adding 11 throws.
    if (added > kMaxNodes - std::min(nodes, kMaxNodes)) ThrowTooLarge();
    nodes += added;
  }
  // A node of the operation over the children; the operation is owned from here on.
  Built Make(Operation* operation, std::vector<Built> children) {
    Built built;
    std::vector<ExprNode> nodes;
    nodes.reserve(children.size());
    int depth = 0;
    std::size_t size = 1;
    for (Built& child : children) {
      depth = std::max(depth, child.depth);
      size += child.size;
      nodes.push_back(std::move(child.node));
    }
    // The node constructor checks the number of arguments, so a call with too many or too few
    // fails here.
    built.node = ExprNode(operation, std::move(nodes));
    built.depth = depth + 1;
    built.size = size;
    // The nesting limit does not catch long chains: "1+1+1..." stays shallow in calls but gets one
    // level deeper with each operator. 1000 ones pass, 1001 are refused.
    if (built.depth > kMaxDepth) ThrowTooDeep();
    Count(1);
    return built;
  }
};

void AppendMissingParentheses(std::string& text) {
  // A net count: "sin((1+2" has two open and becomes "sin((1+2))". A count of zero or less leaves
  // the text unchanged.
  long long open = 0;
  for (char c : text) {
    if (c == '(') ++open;
    if (c == ')') --open;
  }
  if (open > 0) text.append(static_cast<std::size_t>(open), ')');
}

ExpressionParser::ExpressionParser() : functions_(&FunctionTable()) {}

ParsedExpression ExpressionParser::parse(const std::string& expression) const {
  return parseWithFunctions(expression, CustomFunctionMap());
}

ParsedExpression ExpressionParser::parseWithFunctions(const std::string& expression,
                                                      const CustomFunctionMap& customFunctions) const {
  std::string primary = expression;
  std::vector<std::string> subexpressions;
  // Works from the right, so the last definition comes first in the list. In "a+1; a=b*2; b=3", b
  // is parsed before a, which may then use it.
  for (std::size_t semicolon = primary.rfind(';'); semicolon != std::string::npos; semicolon = primary.rfind(';')) {
    std::string definition = trim(primary.substr(semicolon + 1));
    // Empty pieces are skipped, so a trailing ";" is allowed.
    if (!definition.empty()) subexpressions.push_back(std::move(definition));
    // Each definition makes a node at least.
    if (subexpressions.size() > kMaxNodes) ThrowTooLarge();
    primary.resize(semicolon);
  }

  Definitions definitions;
  // Passed by reference to each State below, so the limit applies to the whole text and not to
  // each definition.
  std::size_t nodes = 0;
  for (const std::string& subexpression : subexpressions) {
    const std::size_t equals = subexpression.find('=');
    if (equals == std::string::npos) throw Exception("Parse error: subexpression does not specify a name");
    std::string name = trim(subexpression.substr(0, equals));
    if (name.empty()) throw Exception("Parse error: subexpression does not specify a name");
    const std::string body = subexpression.substr(equals + 1);
    // Sees just the definitions to its right. A name defined further left is not found yet and
    // becomes an ordinary variable.
    State state(body, customFunctions, definitions, nodes);
    Built built = parseLevel(state, 0);
    if (!state.AtEnd())
      throw Exception("Parse error: unexpected text at end of subexpression: " + state.Current().getText());
    // A repeated name is overwritten, so the main expression sees the leftmost of its definitions.
    definitions[name] = Definition{std::move(built.node), built.depth, built.size};
  }

  State state(primary, customFunctions, definitions, nodes);
  Built built = parseLevel(state, 0);
  // parseLevel stops at a token that is not an operator, so the "3" of "2 3" or the ")" of "1)" is
  // still there.
  if (!state.AtEnd())
    throw ExceptionCritical("Parse error: unexpected text at end of expression: " + state.Current().getText());
  return ParsedExpression(std::move(built.node));
}

ExprNode ExpressionParser::parseByPrecedence(const std::vector<Token>& tokens, int& pos,
                                             const CustomFunctionMap& customFunctions,
                                             const std::map<std::string, ExprNode>& subexpressionDefs,
                                             int precedence) const {
  Definitions definitions;
  for (const auto& [name, node] : subexpressionDefs) {
    // Starts at 0 and 0 because Measure adds to these values.
    Definition definition{node, 0, 0};
    Measure(node, 1, definition.depth, definition.size);
    definitions.emplace(name, std::move(definition));
  }
  std::size_t nodes = 0;
  State state(tokens, static_cast<std::size_t>(std::max(pos, 0)), customFunctions, definitions, nodes);
  Built built = parseLevel(state, precedence);
  // Now the index of the first unused token, perhaps a looser operator, a comma or a ")". If the
  // parse throws, pos keeps its old value.
  pos = static_cast<int>(state.index);
  return std::move(built.node);
}

// Parses an operand and the operators after it that bind at least as tightly as precedence. For
// "1-2*3-4" at 0, the first "-" asks for a right side at 1, which takes 2*3 and stops at the next
// "-"; the loop then subtracts 4, giving (1-(2*3))-4.
ExpressionParser::Built ExpressionParser::parseLevel(State& state, int precedence) const {
  // Counted before going deeper, so '((((...' or '----...2' ends here, not in a stack overflow.
  if (++state.nesting > kMaxDepth) ThrowTooDeep();
  Built operand = parseOperand(state);
  while (!state.AtEnd() && state.Current().getType() == Token::Operator) {
    // An Operator token from nextToken holds one character of kOperators, so the index is never -1
    // for it.
    const int index = OperatorIndex(state.Current().getText()[0]);
    const int operatorPrecedence = kOperatorPrecedence[index];
    // The operator stays unread, for a caller with a lower minimum to take.
    if (operatorPrecedence < precedence) break;
    state.Advance();
    // Every operator groups from the left.
    Built right = parseLevel(state, operatorPrecedence + 1);
    std::vector<Built> children;
    children.reserve(2);
    children.push_back(std::move(operand));
    children.push_back(std::move(right));
    operand = state.Make(MakeOperationOfKind(kOperatorKinds[index]), std::move(children));
  }
  // Skipped when something throws, which does no harm because the State is then discarded.
  --state.nesting;
  return operand;
}

ExpressionParser::Built ExpressionParser::parseOperand(State& state) const {
  // Reached by "2+" or "sin(", where more typing may help, hence the "uncomplete" class.
  if (state.AtEnd()) throw ExceptionUncomplete("Parse error: unexpected end of expression");
  const Token token = state.Current();  // copied: reading on replaces the current token
  switch (token.getType()) {
    case Token::Number: {
      state.Advance();
      // strtod in the C locale: '1e999' reads as an infinity and '1e' as 1.
      return state.Make(new Operation::Constant(std::strtod(token.getText().c_str(), nullptr)), {});
    }
    case Token::Variable: {
      state.Advance();
      const auto found = state.definitions.find(token.getText());
      if (found == state.definitions.end()) return state.Make(new Operation::Variable(token.getText()), {});
      const Definition& definition = found->second;
      // Charged before the copy is made, so an oversized expansion is refused without building it.
      // In "a; a=b+b; b=c+c; c=1" the sizes of c, b and a are 1, 3 and 7.
      state.Count(definition.size);
      return Built{definition.node, definition.depth, definition.size};
    }
    case Token::LeftParen: {
      state.Advance();
      Built inner = parseLevel(state, 0);
      if (state.AtEnd() || state.Current().getType() != Token::RightParen)
        throw ExceptionUncomplete("Parse error: unbalanced parentheses");
      state.Advance();
      // Parentheses only group; they add no node to the tree.
      return inner;
    }
    case Token::Function:
      return parseFunctionCall(state);
    case Token::Operator:
      // Only minus has a unary form; a leading "+" falls through to the error.
      if (token.getText() == "-") {
        state.Advance();
        std::vector<Built> children;
        // At precedence 2 the operand takes "^" but not "*": "-2^2" is -(2^2), and "-2*3" is
        // (-2)*3.
        children.push_back(parseLevel(state, kNegatePrecedence));
        return state.Make(new Operation::Negate(), std::move(children));
      }
      [[fallthrough]];
    default:
      throw ExceptionCritical("Parse error: unexpected token: " + token.getText());
  }
}

ExpressionParser::Built ExpressionParser::parseFunctionCall(State& state) const {
  const std::string text = state.Current().getText();
  state.Advance();
  std::vector<Built> arguments;
  // The token already contained the "(". At least one argument is required: in "sin()" the ")"
  // reaches parseOperand and is refused.
  arguments.push_back(parseLevel(state, 0));
  while (!state.AtEnd() && state.Current().getType() == Token::Comma) {
    state.Advance();
    arguments.push_back(parseLevel(state, 0));
  }
  if (state.AtEnd() || state.Current().getType() != Token::RightParen)
    throw ExceptionUncomplete("Parse error: unbalanced parentheses");
  state.Advance();
  // The name is looked up after the closing ")", so an unknown function with an open parenthesis
  // is first reported as unfinished.
  return state.Make(makeFunction(text, state.functions), std::move(arguments));
}

Operation* ExpressionParser::makeFunction(const std::string& tokenText, const CustomFunctionMap& customFunctions) const {
  // Drops the "(" that a Function token carries: "sin(" becomes "sin".
  const std::string name = tokenText.substr(0, tokenText.empty() ? 0 : tokenText.size() - 1);
  const auto custom = customFunctions.find(name);
  // A custom function hides a built-in one of the same name; a null entry is ignored and the table
  // is used.
  if (custom != customFunctions.end() && custom->second) return new Operation::Custom(name, custom->second);
  const auto found = functions_->find(name);
  if (found == functions_->end()) throw Exception("Parse error: unknown function: " + name);
  Operation* operation = MakeOperationOfKind(found->second);
  if (!operation) throw Exception("Parse error: unknown function");
  return operation;
}

Operation* ExpressionParser::makeOperator(const std::string& text) {
  // A "-" gives the binary Subtract here; Negate is made only in parseOperand.
  const int index = text.size() == 1 ? OperatorIndex(text[0]) : -1;
  if (index < 0) throw Exception("Parse error: unknown operator");
  return MakeOperationOfKind(kOperatorKinds[index]);
}

// Returns the token at start, which must lie inside the text. The token's text is the exact source
// slice and never empty; callers advance by its length, so their loops depend on both.
Token ExpressionParser::nextToken(const std::string& text, std::size_t start) {
  const std::size_t length = text.size();
  const char c = text[start];
  if (c == '(') return Token("(", Token::LeftParen);
  if (c == ')') return Token(")", Token::RightParen);
  if (c == ',') return Token(",", Token::Comma);
  if (IsOperator(c)) return Token(std::string(1, c), Token::Operator);
  std::size_t pos = start;
  if (IsSpace(c)) {
    while (pos < length && IsSpace(text[pos])) ++pos;
    return Token(text.substr(start, pos - start), Token::Whitespace);
  }
  // A second point or exponent ends the number: "1.2.3" splits into "1.2" and ".3".
  if (isNumberCharacter(c)) {
    bool foundPoint = false;
    bool foundExponent = false;
    while (pos < length) {
      const char d = text[pos];
      if (IsDigit(d)) {
        ++pos;
      } else if (d == '.' && !foundPoint) {
        foundPoint = true;
        ++pos;
      } else if ((d == 'e' || d == 'E') && !foundExponent) {
        foundExponent = true;
        ++pos;
        // A sign belongs to the number only right after the exponent letter: "1e-5" is one token,
        // "1-5" is three.
        if (pos < length && (text[pos] == '-' || text[pos] == '+')) ++pos;
      } else {
        break;
      }
    }
    return Token(text.substr(start, pos - start), Token::Number);
  }
  // Whatever is left is a name, which may contain digits or non-ASCII bytes. Only a "(" directly
  // after it makes a Function; "sin (" yields a Variable and a LeftParen.
  while (pos < length) {
    const char d = text[pos];
    if (d == '(') return Token(text.substr(start, pos + 1 - start), Token::Function);
    if (IsOperator(d) || d == ',' || d == ')' || IsSpace(d)) break;
    ++pos;
  }
  return Token(text.substr(start, pos - start), Token::Variable);
}

std::vector<Token> ExpressionParser::tokenize(const std::string& text) {
  std::vector<Token> tokens;
  std::size_t pos = 0;
  while (pos < text.size()) {
    Token token = nextToken(text, pos);
    pos += token.getText().size();
    if (token.getType() != Token::Whitespace) tokens.push_back(std::move(token));
  }
  return tokens;
}

std::string ExpressionParser::trim(const std::string& text) {
  std::size_t first = 0;
  while (first < text.size() && IsSpace(text[first])) ++first;
  // Stopping at first makes a text of nothing but spaces come out empty.
  std::size_t last = text.size();
  while (last > first && IsSpace(text[last - 1])) --last;
  return text.substr(first, last - first);
}

std::string ExpressionParser::joinTokens(const std::vector<Token>& tokens) {
  std::string text;
  for (const Token& token : tokens) text += token.getText();
  return text;
}

bool ExpressionParser::isNumberCharacter(char c) { return c == '.' || IsDigit(c); }

void ExpressionParser::insertImplicitMultiplication(std::string& text) {
  std::vector<Token> tokens = tokenize(text);
  // Going backwards keeps the pairs still to be checked in place when a token is inserted:
  // "3sin(2cos(x))" becomes "3*sin(2*cos(x))". The condition also ends at once for an empty list.
  for (std::size_t i = tokens.size(); i-- > 1;) {
    if (tokens[i].getType() == Token::Function && tokens[i - 1].getType() == Token::Number)
      tokens.insert(tokens.begin() + static_cast<std::ptrdiff_t>(i), Token("*", Token::Operator));
  }
  // Tokens are joined without separators, so white space from the input is gone.
  text = joinTokens(tokens);
}

}  // namespace Lepton
