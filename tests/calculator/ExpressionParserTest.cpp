// Values of typed expressions against the independently computed table, the parser's
// errors by class and message, subexpressions, and bad input of every size.

#include <cmath>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "calculator/lepton/Exception.h"
#include "calculator/lepton/ExpressionParser.h"

namespace {

using Lepton::ExpressionParser;

// Parses and evaluates in one go, so an exception may come from either: bad syntax from the
// parser, a missing variable from the evaluation.
double Evaluate(const std::string& text, const Lepton::VariableMap& variables = {}) {
  return ExpressionParser().parse(text).evaluate(variables);
}

struct ValueRow {
  std::string text;
  std::string expected;
  std::string mode;
};

// Each line holds the expression, the expected value and the mode, parted by tabs. A file that
// cannot be opened gives no rows, which the caller's minimum of 60 turns into a failure.
std::vector<ValueRow> ReadValueTable() {
  std::ifstream file(PM_TEST_DATA_DIR "/expressions.tsv");
  std::vector<ValueRow> rows;
  std::string line;
  while (std::getline(file, line)) {
    std::istringstream fields(line);
    // Declared inside the loop, so a line with fewer fields leaves the rest empty instead of
    // keeping those of the line before.
    ValueRow row;
    std::getline(fields, row.text, '\t');
    std::getline(fields, row.expected, '\t');
    std::getline(fields, row.mode, '\t');
    rows.push_back(row);
  }
  return rows;
}

TEST(ExpressionParserTest, ValuesMatchTheIndependentlyComputedTable) {
  const std::vector<ValueRow> rows = ReadValueTable();
  ASSERT_GE(rows.size(), 60u);
  for (const ValueRow& row : rows) {
    SCOPED_TRACE(row.text);
    const double value = Evaluate(row.text);
    // NaN and the infinities need their own branches: NaN equals nothing, and the difference of
    // two equal infinities is NaN, which would fail the tolerance check.
    if (row.expected == "nan") {
      EXPECT_TRUE(std::isnan(value)) << value;
    } else if (row.expected == "inf" || row.expected == "-inf") {
      EXPECT_TRUE(std::isinf(value)) << value;
      EXPECT_EQ(value > 0, row.expected == "inf");
    } else {
      const double expected = std::stod(row.expected);
      // Without "exact" the error may be 1e-14 of the expected value. For an expected 0 that
      // leaves no room at all, so the value must then be 0.
      if (row.mode == "exact")
        EXPECT_EQ(value, expected);
      else
        EXPECT_LE(std::fabs(value - expected), 1e-14 * std::fabs(expected)) << value << " vs " << expected;
    }
  }
}

// As the rows show, Critical is text that typing more cannot mend, such as "2 3"; Uncomplete is
// text that ends too soon, such as "2+" or "(2"; Plain is a well-formed call or definition that is
// wrong in itself, such as an unknown function.
enum class Kind { Critical, Uncomplete, Plain };

struct ErrorRow {
  std::string text;
  Kind kind;
  std::string message;
};

TEST(ExpressionParserTest, ErrorsHaveTheirClassAndMessage) {
  const std::string end = "Parse error: unexpected end of expression";
  const std::string unbalanced = "Parse error: unbalanced parentheses";
  const std::string token = "Parse error: unexpected token: ";
  const std::string leftover = "Parse error: unexpected text at end of expression: ";
  const std::string noName = "Parse error: subexpression does not specify a name";
  // A function token includes its parenthesis, which explains two messages: "2sin(30)" is left
  // with "sin(", while the space in "sin (30)" makes sin a variable and leaves "(".
  const std::vector<ErrorRow> rows = {
      {"+2", Kind::Critical, token + "+"},
      {"*", Kind::Critical, token + "*"},
      {"2 3", Kind::Critical, leftover + "3"},
      {"2sin(30)", Kind::Critical, leftover + "sin("},
      {"sin (30)", Kind::Critical, leftover + "("},
      {"2,3", Kind::Critical, leftover + ","},
      {")", Kind::Critical, token + ")"},
      {"f()", Kind::Critical, token + ")"},
      {"max(1,)", Kind::Critical, token + ")"},
      {"", Kind::Uncomplete, end},
      {"   ", Kind::Uncomplete, end},
      {"2+", Kind::Uncomplete, end},
      {"-", Kind::Uncomplete, end},
      {"sin(", Kind::Uncomplete, end},
      {"(2", Kind::Uncomplete, unbalanced},
      {"sin(30", Kind::Uncomplete, unbalanced},
      {"max(1,2", Kind::Uncomplete, unbalanced},
      {"foo(2)", Kind::Plain, "Parse error: unknown function: foo"},
      {"Sin(2)", Kind::Plain, "Parse error: unknown function: Sin"},
      {"min(2)", Kind::Plain, "Parse error: wrong number of arguments to function: min"},
      {"sqrt(1,2)", Kind::Plain, "Parse error: wrong number of arguments to function: sqrt"},
      {"x=1;y", Kind::Plain, noName},
      {"x; =2", Kind::Plain, noName},
      {"x; x=1 2", Kind::Plain, "Parse error: unexpected text at end of subexpression: 2"},
  };
  for (const ErrorRow& row : rows) {
    SCOPED_TRACE("'" + row.text + "'");
    try {
      ExpressionParser().parse(row.text);
      ADD_FAILURE() << "no exception";
    } catch (const Lepton::ExceptionCritical& e) {
      // The two special classes derive from Exception, so their handlers stand before the general
      // one, which would otherwise catch them too and hide the class.
      EXPECT_EQ(row.kind, Kind::Critical);
      EXPECT_EQ(e.what(), row.message);
    } catch (const Lepton::ExceptionUncomplete& e) {
      EXPECT_EQ(row.kind, Kind::Uncomplete);
      EXPECT_EQ(e.what(), row.message);
    } catch (const Lepton::Exception& e) {
      EXPECT_EQ(row.kind, Kind::Plain);
      EXPECT_EQ(e.what(), row.message);
    }
  }
}

std::string Repeat(const std::string& pattern, std::size_t count) {
  std::string text;
  text.reserve(pattern.size() * count);
  for (std::size_t i = 0; i < count; ++i) text += pattern;
  return text;
}

// Texts whose tree would overflow the stack or memory are refused before that happens.
TEST(ExpressionParserTest, TreesTooDeepOrTooLargeAreRefused) {
  const std::string deep = "Parse error: expression nested too deeply";
  const std::string large = "Parse error: expression too large";
  // Builds "v0; v0=v1+v1; v1=v2+v2; ..." up to v40. Each name stands for two of the next, so about
  // 500 characters would expand to 2^40 leaves. The nesting is just some 40 levels, so a depth
  // limit alone would not stop it; the size has to be limited as well.
  std::string bomb = "a";
  for (int i = 0; i < 40; ++i) bomb += "; v" + std::to_string(i) + "=v" + std::to_string(i + 1) + "+v" + std::to_string(i + 1);
  // The first character was a placeholder; the main expression becomes v0, the top of the chain.
  bomb.replace(0, 1, "v0");
  const std::vector<std::pair<std::string, std::string>> rows = {
      {Repeat("(", 100000) + "2" + Repeat(")", 100000), deep},
      {Repeat("(", 100000), deep},
      {Repeat("-", 100000) + "2", deep},
      {Repeat("sin(", 2000) + "1" + Repeat(")", 2000), deep},
      {"1" + Repeat("+1", 50000), deep},
      {"1" + Repeat("^-1", 2000), deep},
      {bomb, large},
  };
  for (const auto& [text, message] : rows) {
    // Shows the first 40 characters, as some of these texts are hundreds of thousands long.
    SCOPED_TRACE(text.substr(0, 40));
    try {
      ExpressionParser().parse(text);
      ADD_FAILURE() << "no exception";
    } catch (const Lepton::ExceptionCritical& e) {
      EXPECT_EQ(e.what(), message);
    }
  }
  // Just inside the limits the text is taken.
  EXPECT_EQ(Evaluate(Repeat("(", 999) + "2" + Repeat(")", 999)), 2.0);
  EXPECT_EQ(Evaluate("1" + Repeat("+1", 998)), 999.0);
  // An even number of signs cancels out, so 998 of them leave +2.
  EXPECT_EQ(Evaluate(Repeat("-", 998) + "2"), 2.0);
}

// Definitions are read from the end of the text, and each may use the names defined after it. In
// the first text x is 2 when y is read, so y is 6 and the sum 8.
TEST(ExpressionParserTest, SubexpressionsAreDefinedFromTheLastBackwards) {
  EXPECT_EQ(Evaluate("x+y; y=x*3; x=2"), 8.0);
  try {
    // Here y is read before x is defined, so the x inside it remains a variable that needs a value
    // from outside. With 5 given, the x of the main expression is still the defined 2, while y is
    // 5 * 3 = 15.
    Evaluate("x+y; x=2; y=x*3");
    ADD_FAILURE() << "no exception";
  } catch (const Lepton::Exception& e) {
    EXPECT_STREQ(e.what(), "No value specified for variable x");
  }
  EXPECT_EQ(Evaluate("x+y; x=2; y=x*3", {{"x", 5}}), 2.0 + 15.0);
  // 'x=1;' is one variable whose name holds the '='.
  EXPECT_EQ(Evaluate("x=1;", {{"x=1", 4}}), 4.0);
  // A second definition of a name replaces the first (the later one in the text is read first).
  EXPECT_EQ(Evaluate("a; a=1; a=2"), 1.0);
}

TEST(ExpressionParserTest, TokensAndTextHelpers) {
  struct Row {
    std::string text;
    std::vector<std::string> tokens;
  };
  // A second point starts a new number, and so "1.2.3" splits in two. An exponent letter stays
  // with its number even when no digits follow, as in "2E", and a second exponent becomes a name,
  // "e3".
  const std::vector<Row> rows = {
      {"1e-3+1.5E+2", {"1e-3", "+", "1.5E+2"}},
      {"1.2.3", {"1.2", ".3"}},
      {"2E", {"2E"}},
      {"1e5e3", {"1e5", "e3"}},
      {"$ANS*x_1", {"$ANS", "*", "x_1"}},
      {"sin( a ,b)", {"sin(", "a", ",", "b", ")"}},
      {"\t2 \n", {"2"}},
  };
  for (const Row& row : rows) {
    std::vector<std::string> texts;
    for (const Lepton::Token& token : ExpressionParser::tokenize(row.text)) texts.push_back(token.getText());
    EXPECT_EQ(texts, row.tokens) << row.text;
  }
  EXPECT_EQ(ExpressionParser::nextToken("sin(2)", 0).getType(), Lepton::Token::Function);
  // nextToken reports white space as a token of its own; tokenize leaves it out, as the rows above
  // show.
  EXPECT_EQ(ExpressionParser::nextToken("x y", 1).getType(), Lepton::Token::Whitespace);

  for (const auto& [in, out] : std::vector<std::pair<std::string, std::string>>{
           {"sin(30", "sin(30)"}, {"((2", "((2))"}, {"2)", "2)"}, {"(2))(", "(2))("}}) {
    std::string text = in;
    // Adds as many closing parentheses as there are unclosed ones by count, whatever their order:
    // "((2" gets two, "(2))(" has two of each and stays as it is. Surplus closing ones are not
    // removed.
    Lepton::AppendMissingParentheses(text);
    EXPECT_EQ(text, out) << in;
  }
  EXPECT_EQ(ExpressionParser::trim(" \t a b \r\n"), "a b");
  EXPECT_EQ(ExpressionParser::trim(" \t "), "");
  std::string implicit = "2sin(x) + 3 cos(y)";
  // Changes the text in place, dropping the spaces as well. The result is evaluated below:
  // 2*sin(0) + 3*cos(0) = 3.
  ExpressionParser::insertImplicitMultiplication(implicit);
  EXPECT_EQ(implicit, "2*sin(x)+3*cos(y)");
  EXPECT_THROW(ExpressionParser::makeOperator("%"), Lepton::Exception);
  EXPECT_EQ(Evaluate(implicit, {{"x", 0}, {"y", 0}}), 3.0);
}

// Serves under two names, one of them also a built-in function, so its results tell which of the
// two was called.
class Doubler : public Lepton::UserFunction {
 public:
  int getArgumentCount() const override { return 1; }
  double evaluate(const double* a) const override { return 2 * a[0]; }
  double evaluateDerivative(const double*, const int* order) const override { return order[0] == 1 ? 2 : 0; }
  Lepton::UserFunction* copy() const override { return new Doubler(*this); }
};

TEST(ExpressionParserTest, CustomFunctionsHideBuiltInNames) {
  Doubler doubler;
  const Lepton::CustomFunctionMap functions{{"sin", &doubler}, {"twice", &doubler}};
  const ExpressionParser parser;
  // The sum is 6 + 2 = 8 if sin means the custom function; the built-in sine would give a value
  // near 2.
  EXPECT_EQ(parser.parseWithFunctions("sin(3)+twice(1)", functions).evaluate(), 8.0);
  EXPECT_EQ(parser.parseWithFunctions("twice(x)", functions).differentiate("x").evaluate({{"x", 1}}), 2.0);
  EXPECT_THROW(parser.parseWithFunctions("twice(1,2)", functions), Lepton::Exception);
}

// Huge, odd and broken texts give a value or a clear error, never a crash.
TEST(ExpressionParserTest, BadInputGivesAValueOrAClearError) {
  // Most rows repeat a pattern to about a million characters by dividing this by the pattern's
  // length.
  const std::size_t mega = 1000000;
  struct Row {
    std::string text;
    bool valid;
  };
  // A number of a million digits overflows to infinity and still counts as a value. A million
  // letters form one variable name that has no value, so it parses and then fails in the
  // evaluation.
  const std::vector<Row> rows = {
      {Repeat("7", mega), true},
      {Repeat("x", mega), false},
      {Repeat("+", mega), false},
      {Repeat(" ", mega), false},
      {Repeat("1 ", mega / 2), false},
      {Repeat(",", mega), false},
      {Repeat(")", mega), false},
      {Repeat(";", mega), false},
      {Repeat("x=1;", mega / 4), false},
      {Repeat("2*", mega / 2) + "2", false},
      {Repeat("sqrt(", mega / 5), false},
      {std::string("x\0y", 3), false},
      {"\xC3\xA9+1", false},
      {"\xFF\xFE(2)", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text.substr(0, 20));
    try {
      const double value = Evaluate(row.text);
      // Reached when nothing was thrown, so the row must be marked valid; the next check then
      // rules out NaN.
      EXPECT_TRUE(row.valid);
      EXPECT_TRUE(std::isinf(value) || std::isfinite(value));
    } catch (const Lepton::Exception& e) {
      EXPECT_FALSE(row.valid) << e.what();
      EXPECT_NE(std::string(e.what()), "");
    }
  }
  // Malformed numbers read as what strtod makes of them; names may hold any byte.
  EXPECT_EQ(Evaluate("1e"), 1.0);
  EXPECT_EQ(Evaluate("."), 0.0);
  // Not a malformed number but two numbers side by side, "1.2" and ".3", with no operator between
  // them.
  EXPECT_THROW(Evaluate("1.2.3"), Lepton::ExceptionCritical);
  // The explicit length 3 keeps the zero byte inside the string; a plain literal would end at it
  // and name the variable "x".
  EXPECT_EQ(Evaluate(std::string("x\0y", 3) + "+1", {{std::string("x\0y", 3), 2}}), 3.0);
  // A value for a name that the expression does not use is ignored.
  EXPECT_EQ(Evaluate("\xC3\xA9*2", {{"\xC3\xA9", 4}, {"unused", 9}}), 8.0);
  try {
    Evaluate("\xC3\xA9+1");
    ADD_FAILURE();
  } catch (const Lepton::Exception& e) {
    EXPECT_EQ(std::string(e.what()), "No value specified for variable \xC3\xA9");
  }
}

}  // namespace
