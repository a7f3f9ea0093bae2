// The calculator engine driven by key sequences as the keypads send them.

#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "calculator/CalculatorEngine.h"
#include "platform/base/TextCodec.h"
#include "settings/texts/TextsMessages.h"

namespace {

// One key of the keypads, by a short name: digits, ".", operators, "neg" (sign), "sq",
// "cube", "inv", "root", "(", ")", "10^", "fn:<name>", "ans", "pi", "e", "exp", "=",
// "BS", "C", "MS", "MR", "MC", "mode".
void Press(CalculatorEngine& engine, const std::string& key) {
  // rfind with position 0 is a prefix test. The engine calls give nothing back; returning them
  // just leaves at the first matching key.
  if (key.rfind("fn:", 0) == 0) return engine.AppendFunction(key.substr(3));
  if (key == "=") return engine.Evaluate();
  if (key == "BS") return engine.Backspace();
  if (key == "C") return engine.Clear();
  if (key == "MS") return engine.StoreMemory();
  if (key == "MR") return engine.AppendMemory();
  if (key == "MC") return engine.ClearMemory();
  if (key == "mode") return engine.CycleAngleMode();
  if (key == "ans") return engine.AppendAns();
  if (key == "exp") return engine.AppendExponent();
  // The rows below show what the two flags do. With the first set, a token typed after a result
  // starts a new expression: "2 = neg" leaves "-", while the minus operator passes false and "2 =
  // -" leaves "2-". With the second set, a "*" is put in after an operand: "2 pi" becomes "2*$PI".
  if (key == "pi") return engine.AppendToken("$PI", true, true);
  if (key == "e") return engine.AppendToken("$EUL", true, true);
  if (key == "neg") return engine.AppendToken("-", true, false);
  if (key == "sq") return engine.AppendToken(">(2)", false, false);
  if (key == "cube") return engine.AppendToken(">(3)", false, false);
  if (key == "inv") return engine.AppendToken(">(-1)", false, false);
  if (key == "root") return engine.AppendToken("@", false, false);
  if (key == "(") return engine.AppendToken("(", true, true);
  if (key == ")") return engine.AppendToken(")", true, false);
  if (key == "10^") return engine.AppendToken("10^", true, true);
  if (key.size() == 1 && std::string("+-*/^").find(key) != std::string::npos)
    return engine.AppendToken(key, false, false);
  // Whatever matched nothing above is appended as its own text, so a misspelt key name in a row is
  // not reported here.
  engine.AppendToken(key, true, false);  // digits and the decimal point
}

void PressAll(CalculatorEngine& engine, const std::string& keys) {
  // Keys are split at white space, so a number of several digits is typed digit by digit: "3 0" is
  // 30.
  std::istringstream stream(keys);
  std::string key;
  while (stream >> key) Press(engine, key);
}

// The keys to press, then what the engine must hold after the last of them: its internal
// expression and the three display lines.
struct Row {
  std::string keys;
  std::string expression;
  const wchar_t* mainLine;
  const wchar_t* topLine;
  const wchar_t* memoryLine;
};

// The engine takes its error text from the global message catalogue, which has to be bound before
// a test evaluates anything.
class CalculatorEngineTest : public ::testing::Test {
 protected:
  void SetUp() override { g_TextsMessages.BindTexts(); }
};

// The internal expression and the shown text are checked separately because they differ: "$PI" is
// shown as the Greek letter and ">(2)" as a raised two. After equals the main line holds the value
// and the top line the expression with "=" behind it.
TEST_F(CalculatorEngineTest, KeySequences) {
  // An operator after a result continues from the ten digits shown, so 1/3 times 3 gives
  // 0.9999999999, while ANS keeps the full value and gives 1. Equals closes open parentheses:
  // "sin(30" becomes "sin(30)". Pressed again it evaluates the same text with the new ANS, so "ans
  // + 1 = = =" counts 1, 2, 3. A raised power binds before "^" and before the sign: 2^3 squared is
  // 2^9 = 512, and -2 squared is -4. Backspace takes away a whole token, such as "sin(", but
  // leaves a "*" that was put in automatically.
  const std::vector<Row> rows = {
      {"", "", L"", L"", L""},
      {"+ * / ^ sq cube inv root )", "", L"", L"", L""},
      {"=", "", L"", L"", L""},
      {"- 5", "-5", L"-5", L"", L""},
      {"neg 5", "-5", L"-5", L"", L""},
      {"2 (", "2*(", L"2*(", L"", L""},
      {"2 pi", "2*$PI", L"2*\u03C0", L"", L""},
      {"( 2 ) (", "(2)*(", L"(2)*(", L"", L""},
      {"2 fn:sin", "2*sin(", L"2*sin(", L"", L""},
      {"5 ans", "5*$ANS", L"5*ANS", L"", L""},
      {"2 e", "2*$EUL", L"2*e", L"", L""},
      {"2 10^ 3 =", "2*10^3", L"2000", L"2*10^3=", L""},
      {"2 exp 5 =", "2E5", L"200000", L"2E5=", L""},
      {"( exp", "(1E", L"(1E", L"", L""},
      {"2 + 3 = exp 2 =", "1E2", L"100", L"1E2=", L""},
      {"fn:sin 3 0 =", "sin(30)", L"0.5", L"sin(30)=", L""},
      {"mode fn:sin 3 0 =", "sin(30)", L"-0.9880316241", L"sin(30)=", L""},
      {"mode mode fn:acos 0 =", "acos(0)", L"100", L"cos\u207B\u00B9(0)=", L""},
      {"mode mode mode fn:tan 4 5 =", "tan(45)", L"1", L"tan(45)=", L""},
      {"1 / 3 =", "1/3", L"0.3333333333", L"1/3=", L""},
      {"1 / 3 = * 3 =", "0.3333333333*3", L"0.9999999999", L"0.3333333333*3=", L""},
      {"1 / 3 = ans * 3 =", "$ANS*3", L"1", L"ANS*3=", L""},
      {"2 + =", "2+", L"Error", L"2+=", L""},
      {"5 = 2 + = ans =", "$ANS", L"5", L"ANS=", L""},
      {"5 = 2 + = MS MR =", "$MEM", L"5", L"M=", L"M = 5"},
      {"1 / 0 =", "1/0", L"inf", L"1/0=", L""},
      {"- 1 / 0 =", "-1/0", L"-inf", L"-1/0=", L""},
      {"2 ^ 4 0 =", "2^40", L"1.099511628e+12", L"2^40=", L""},
      {"1 / 1 0 0 0 0 0 =", "1/100000", L"1e-05", L"1/100000=", L""},
      {"1 2 . 5 BS", "12.", L"12.", L"", L""},
      {"fn:sin BS", "", L"", L"", L""},
      {"2 ans BS", "2*", L"2*", L"", L""},
      {"fn:log10 BS", "", L"", L"", L""},
      {"2 + 3 = BS", "2+3", L"5", L"2+3=", L""},
      {"BS BS", "", L"", L"", L""},
      {"2 + +", "2+", L"2+", L"", L""},
      {"( 2 ) )", "(2)", L"(2)", L"", L""},
      {"fn:sin 3 0", "sin(30", L"sin(30", L"", L""},
      {"fn:sin 3 0 =", "sin(30)", L"0.5", L"sin(30)=", L""},
      {"( 2 + 3 =", "(2+3)", L"5", L"(2+3)=", L""},
      {"- 2 sq =", "-2>(2)", L"-4", L"-2\u00B2=", L""},
      {"2 ^ 3 sq =", "2^3>(2)", L"512", L"2^3\u00B2=", L""},
      {"2 cube inv", "2>(3)>(-1)", L"2\u00B3\u207B\u00B9", L"", L""},
      {"3 root 8 =", "3@8", L"2", L"3\u02E3\u221A8=", L""},
      {"3 root - 8 =", "3@-8", L"-2", L"3\u02E3\u221A-8=", L""},
      {"fn:cbrt - 8 =", "cbrt(-8)", L"-2", L"\u00B3\u221A(-8)=", L""},
      {"ans =", "$ANS", L"0", L"ANS=", L""},
      {"ans + 1 = = =", "$ANS+1", L"3", L"ANS+1=", L""},
      {"2 = 3", "3", L"3", L"", L""},
      {"2 = +", "2+", L"2+", L"", L""},
      {"2 = -", "2-", L"2-", L"", L""},
      {"2 = neg", "-", L"-", L"", L""},
      {"fn:sin 3 0 = + 1 =", "0.5+1", L"1.5", L"0.5+1=", L""},
      {"MR", "", L"", L"", L""},
      {"5 MS MR", "5", L"5", L"", L""},
      {"1 / 2 = MS", "1/2", L"0.5", L"1/2=", L"M = 0.5"},
      {"1 / 2 = MS 3 MR", "3*$MEM", L"3*M", L"", L"M = 0.5"},
      {"1 / 2 = MS MC", "1/2", L"0.5", L"1/2=", L""},
      {"1 / 2 = MS C", "", L"", L"", L"M = 0.5"},
      {"fn:foo 2", "foo(2", L"foo(2", L"", L""},
      {"fn:foo 2 =", "foo(2)", L"Error", L"foo(2)=", L""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE("keys: " + row.keys);
    // A new engine for each row resets the angle mode, ANS and the memory: "ans =" must show 0,
    // and "sin 30" gives 0.5 as long as "mode" was not pressed.
    CalculatorEngine engine;
    PressAll(engine, row.keys);
    EXPECT_EQ(engine.GetExpression(), row.expression);
    EXPECT_EQ(engine.GetMainLine(), CString(row.mainLine));
    EXPECT_EQ(engine.GetTopLine(), CString(row.topLine));
    EXPECT_EQ(engine.GetMemoryText(), CString(row.memoryLine));
  }
}

// A failed evaluation still counts as a result, but ANS stays at 8 from the evaluation before it,
// and the shown word comes from the catalogue instead of being fixed in the engine.
TEST_F(CalculatorEngineTest, ErrorKeepsAnsAndUsesTheCatalogueText) {
  CalculatorEngine engine;
  PressAll(engine, "4 * 2 =");
  EXPECT_EQ(engine.GetAns(), 8.0);
  // The catalogue is shared by the whole program, so the old text is put back right after the key
  // presses. The main line is compared after that, which also shows that the engine took the text
  // when it evaluated and not when the line is read.
  const CString saved = g_TextsMessages.Error;
  g_TextsMessages.Error = L"Chyba";
  PressAll(engine, "2 + =");
  g_TextsMessages.Error = saved;
  EXPECT_EQ(engine.GetMainLine(), CString(L"Chyba"));
  EXPECT_TRUE(engine.HasResult());
  EXPECT_EQ(engine.GetAns(), 8.0);
  // Arithmetic failures are values, not errors.
  PressAll(engine, "C fn:sqrt - 1 =");
  // The text is searched for "nan" instead of compared whole, as the printed form of a NaN may
  // carry a sign or more. Find returns -1 when there is no match.
  EXPECT_NE(engine.GetMainLine().Find(L"nan"), -1);
  EXPECT_EQ(engine.GetTopLine(), CString(L"\u221A(-1)="));
  PressAll(engine, "C 4 * 2 = 2 + =");
  // An operator continues from the kept ANS.
  PressAll(engine, "+ 1 =");
  EXPECT_EQ(engine.GetMainLine(), CString(L"9"));
}

TEST_F(CalculatorEngineTest, AngleModesAndTheirSuffixes) {
  CalculatorEngine engine;
  // The fourth row repeats the first: three presses of the mode key must lead back to degrees.
  const std::vector<std::pair<std::wstring, std::string>> modes = {
      {L"DEG", "asin_o(1)+cot_o(2)"}, {L"RAD", "asin_r(1)+cot_r(2)"}, {L"GRAD", "asin_g(1)+cot_g(2)"},
      {L"DEG", "asin_o(1)+cot_o(2)"}};
  for (const auto& [name, applied] : modes) {
    EXPECT_EQ(engine.GetAngleModeName(), CString(name.c_str()));
    // The mode goes into the function name as a suffix before the parenthesis, "_o", "_r" or "_g",
    // and each angle function in the text gets it, not just the first.
    EXPECT_EQ(engine.ApplyAngleMode("asin(1)+cot(2)"), applied);
    engine.CycleAngleMode();
  }
}

// The symbols of the display as UTF-16 code units.
TEST_F(CalculatorEngineTest, DisplaySymbolsAsUtf16) {
  // Some names contain others or look alike: "asin(" must become a raised -1 form, "log10(" loses
  // its digits, and "ln(2)+exp(1)" must come through unchanged although "$EUL" is shown as "e".
  const std::vector<std::pair<std::string, std::u16string>> rows = {
      {"$PI", u"\u03C0"},           {"$EUL", u"e"},
      {"$ANS", u"ANS"},             {"$MEM", u"M"},
      {"sqrt(", u"\u221A("},        {"cbrt(", u"\u00B3\u221A("},
      {"3@8", u"3\u02E3\u221A8"},   {"2>(-1)", u"2\u207B\u00B9"},
      {"2>(2)", u"2\u00B2"},        {"2>(3)", u"2\u00B3"},
      {"asin(", u"sin\u207B\u00B9("}, {"acos(", u"cos\u207B\u00B9("},
      {"atan(", u"tan\u207B\u00B9("}, {"acot(", u"cot\u207B\u00B9("},
      {"log10(", u"log("},          {"ln(2)+exp(1)", u"ln(2)+exp(1)"},
  };
  // wchar_t differs in width between platforms, so the display text is converted to UTF-16 before
  // it is compared.
  for (const auto& [text, display] : rows)
    EXPECT_EQ(pm::WideToUtf16(CalculatorEngine::ExpressionToDisplay(text).GetString()), display) << text;
}

TEST_F(CalculatorEngineTest, FormatValueGivesTenSignificantDigits) {
  // The limit is ten significant digits with trailing zeros dropped. 1e9 has exactly ten digits
  // and stays plain; 1099511627776 has thirteen, so it is rounded and written with an exponent.
  const std::vector<std::pair<double, std::string>> rows = {
      {1.0 / 3, "0.3333333333"}, {1099511627776.0, "1.099511628e+12"}, {0.00001, "1e-05"},
      {1e9, "1000000000"},       {-2.5, "-2.5"},                        {0.0, "0"},
      {123456.78901234, "123456.789"}};
  for (const auto& [value, text] : rows) EXPECT_EQ(CalculatorEngine::FormatValue(value), text) << value;
}

TEST_F(CalculatorEngineTest, LongTypingAndRepeatedEquals) {
  const std::vector<std::string> keys = {"1", "+", "2", "*", "(", "3", "-", "4", ")", "/", "fn:sin", "pi", "sq", ")", "BS", ")"};
  // 10 000 keys with equals now and then: each result is continued by the next operator.
  CalculatorEngine engine;
  // HasResult is sampled after each key. Equals is pressed at 39, 79 and so on, 10000 / 40 = 250
  // times, and the key after it has to end the result state, or the same result would be counted
  // twice.
  int results = 0;
  for (int i = 0; i < 10000; ++i) {
    Press(engine, i % 40 == 39 ? "=" : keys[static_cast<std::size_t>(i) % keys.size()]);
    results += engine.HasResult() ? 1 : 0;
  }
  EXPECT_EQ(results, 250);
  EXPECT_FALSE(engine.IsEmpty());
  // One expression of 2 000 keys: every key still parses the whole text.
  CalculatorEngine longOne;
  // 2000 keys are 125 rounds of the 16 in the list, with no equals among them, so the text keeps
  // growing.
  for (int i = 0; i < 2000; ++i) Press(longOne, keys[static_cast<std::size_t>(i) % keys.size()]);
  EXPECT_GT(longOne.GetExpression().size(), 1500u);
  Press(longOne, "=");
  EXPECT_TRUE(longOne.HasResult());
  EXPECT_FALSE(longOne.GetMainLine().IsEmpty());

  CalculatorEngine counter;
  // Backspace on an empty expression must do nothing, however often it is pressed.
  for (int i = 0; i < 20; ++i) Press(counter, "BS");
  EXPECT_TRUE(counter.IsEmpty());
  PressAll(counter, "ans + 1");
  // ANS starts at 0 and each press adds one to it, so a thousand presses give exactly 1000; a
  // single press that did not update ANS would show.
  for (int i = 0; i < 1000; ++i) Press(counter, "=");
  EXPECT_EQ(counter.GetMainLine(), CString(L"1000"));
  EXPECT_EQ(counter.GetAns(), 1000.0);
}

}  // namespace
