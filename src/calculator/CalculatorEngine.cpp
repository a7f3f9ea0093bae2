/*
 * Grows an expression key by key as parser text, evaluates it and turns it into display lines. The
 * appending methods go through AppendToken, which keeps a key unless the parser rules the new text
 * out; Evaluate then fills resultText_ and, on success, ans_. A non-empty resultText_ is the
 * switch between typing and showing a result: it decides what the next key replaces, whether
 * Backspace acts and which text each display line gets.
 */
#include "calculator/CalculatorEngine.h"

#include <locale>
#include <sstream>

#include "calculator/lepton/Exception.h"
#include "calculator/lepton/ExpressionParser.h"
#include "core/log/Logger.h"
#include "platform/base/TextCodec.h"
#include "settings/texts/TextsMessages.h"

namespace {

using Lepton::ExpressionParser;
using Lepton::Token;

// The search resumes behind the inserted text, because a replacement may contain what it replaces:
// "sin" becomes "sin_o", and looking there again would never end.
template <class String>
void ReplaceAll(String& text, const String& from, const String& to) {
  for (std::size_t pos = text.find(from); pos != String::npos; pos = text.find(from, pos + to.size()))
    text.replace(pos, from.size(), to);
}

// Walks the tokens without keeping them: only the last one matters.
bool EndsInOperand(const std::string& expression) {
  Token::Type last = Token::Whitespace;
  for (std::size_t pos = 0; pos < expression.size();) {
    const Token token = ExpressionParser::nextToken(expression, pos);
    pos += token.getText().size();
    if (token.getType() != Token::Whitespace) last = token.getType();
  }
  return last == Token::Number || last == Token::Variable || last == Token::RightParen;
}

}  // namespace

// With "2" typed, $PI gives "2*$PI", while after "2+" it gives "2+$PI", because that text does not
// end in an operand. The longer text is built as a candidate and stored only at the end, so a
// refused key adds nothing.
void CalculatorEngine::AppendToken(const std::string& token, bool mayStart, bool multiplyBefore) {
  if (HasResult()) {
    // An operator continues from the result as text: after 1/3, a "+" gives "0.3333333333+",
    // without the digits beyond the tenth.
    expression_ = mayStart ? std::string() : FormatValue(ans_);
    resultText_.Empty();
  }
  // A minus may open an expression even without mayStart, as the sign of what follows.
  if (expression_.empty() && !mayStart && token != "-") return;
  std::string candidate = expression_;
  if (multiplyBefore && EndsInOperand(expression_)) candidate += "*";
  candidate += token;
  try {
    ExpressionParser().parse(ApplyAngleMode(candidate));
  } catch (const Lepton::ExceptionCritical&) {
    return;  // no further key could make this valid: the key is ignored without a message
  } catch (...) {
    // Unfinished, an unknown function or a wrong argument count: typing may still mend it.
  }
  expression_ = std::move(candidate);
}

void CalculatorEngine::AppendFunction(const std::string& name) { AppendToken(name + "(", true, true); }

void CalculatorEngine::AppendAns() { AppendToken("$ANS", true, true); }

void CalculatorEngine::AppendMemory() {
  if (memorySet_) AppendToken("$MEM", true, true);
}

void CalculatorEngine::AppendExponent() {
  // After a result the expression is about to be replaced, so the mark starts a new number.
  if (!HasResult() && !expression_.empty() && ExpressionParser::isNumberCharacter(expression_.back()))
    AppendToken("E", true, false);
  else
    AppendToken("1E", true, true);
}

// A number loses its last character, so "12" becomes "1"; anything else goes as a whole token, so
// "$ANS" disappears at once.
void CalculatorEngine::Backspace() {
  if (HasResult()) return;
  std::vector<Token> tokens = ExpressionParser::tokenize(expression_);
  if (tokens.empty()) {
    expression_.clear();
  } else if (tokens.back().getType() == Token::Number) {
    expression_.pop_back();
  } else {
    tokens.pop_back();
    expression_ = ExpressionParser::joinTokens(tokens);
  }
}

void CalculatorEngine::Clear() {
  expression_.clear();
  resultText_.Empty();
}

void CalculatorEngine::Evaluate() {
  if (expression_.empty()) return;
  // The added parentheses go into expression_ itself, so the top line shows the text that was
  // evaluated.
  Lepton::AppendMissingParentheses(expression_);
  try {
    const Lepton::VariableMap values{
        {"$PI", 3.141592653589793}, {"$EUL", 2.718281828459045}, {"$ANS", ans_}, {"$MEM", memory_}};
    const double value = ExpressionParser().parse(ApplyAngleMode(expression_)).evaluate(values);
    // Reached only when parsing and evaluation succeed, so after an error ans_ keeps its earlier
    // value.
    ans_ = value;
    resultText_ = CString(pm::Utf8ToWide(FormatValue(value)));
  } catch (...) {
    // The result line must never be empty after an evaluation: that would read as typing.
    resultText_ = g_TextsMessages.Error.IsEmpty() ? CString(L"Error") : g_TextsMessages.Error;
  }
  MainLog.WriteLog(1, L"CalculatorEngine: %s = %s", CString(pm::Utf8ToWide(expression_)), resultText_);
}

void CalculatorEngine::StoreMemory() {
  if (!HasResult()) return;
  memory_ = ans_;
  // A flag of its own, since a stored 0 is a memory value too and must not read as none.
  memorySet_ = true;
}

void CalculatorEngine::ClearMemory() {
  memorySet_ = false;
  memory_ = 0.0;
}

void CalculatorEngine::CycleAngleMode() { angleMode_ = (angleMode_ + 1) % 3; }

CString CalculatorEngine::GetMemoryText() const {
  if (!memorySet_) return CString();
  return CString(L"M = ") + CString(pm::Utf8ToWide(FormatValue(memory_)));
}

CString CalculatorEngine::GetAngleModeName() const {
  switch (angleMode_) {
    case Degrees: return L"DEG";
    case Radians: return L"RAD";
    case Grads: return L"GRAD";
    default: return CString();
  }
}

CString CalculatorEngine::GetTopLine() const {
  if (!HasResult()) return CString();
  return ExpressionToDisplay(expression_) + L"=";
}

CString CalculatorEngine::GetMainLine() const {
  return HasResult() ? resultText_ : ExpressionToDisplay(expression_);
}

// The names are matched anywhere in the text, which also covers the inverse functions: in radians
// "asin(1)" becomes "asin_r(1)".
std::string CalculatorEngine::ApplyAngleMode(const std::string& text) const {
  static const char kUnitLetters[] = {'o', 'r', 'g'};
  const std::string suffix = angleMode_ >= 0 && angleMode_ < 3 ? std::string("_") + kUnitLetters[angleMode_] : "_o";
  std::string out = text;
  for (const char* name : {"sin", "cos", "tan", "cot"}) ReplaceAll(out, std::string(name), name + suffix);
  return out;
}

CString CalculatorEngine::ExpressionToDisplay(const std::string& text) {
  static const std::pair<const wchar_t*, const wchar_t*> kSymbols[] = {
      {L"$EUL", L"e"},
      {L"$PI", L"\u03C0"},
      {L"$ANS", L"ANS"},
      {L"$MEM", L"M"},
      {L"sqrt", L"\u221A"},
      {L"cbrt", L"\u00B3\u221A"},
      {L"@", L"\u02E3\u221A"},
      {L">(-1)", L"\u207B\u00B9"},
      {L">(2)", L"\u00B2"},
      {L">(3)", L"\u00B3"},
      {L"asin", L"sin\u207B\u00B9"},
      {L"acos", L"cos\u207B\u00B9"},
      {L"atan", L"tan\u207B\u00B9"},
      {L"acot", L"cot\u207B\u00B9"},
      {L"log10", L"log"},
  };
  std::wstring display = pm::Utf8ToWide(text);
  for (const auto& [from, to] : kSymbols) ReplaceAll(display, std::wstring(from), std::wstring(to));
  return CString(display);
}

// The text can return into an expression through AppendToken, so it must not follow the user's
// locale. 1/3 gives 0.3333333333, and 10000000000, with eleven digits, gives 1e+10.
std::string CalculatorEngine::FormatValue(double value) {
  std::ostringstream stream;
  stream.imbue(std::locale::classic());
  stream.precision(10);
  stream << value;
  return stream.str();
}
