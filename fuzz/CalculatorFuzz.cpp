// The calculator: the expression parser and evaluator on a text as it stands, and the
// calculator's keys pressed in the order of the input's bytes (first byte 0: a text, else
// keys). The texts of the display are built after every key; nothing may crash, hang or
// leak, whatever the keys build.

#include <cstdint>
#include <string>

#include "calculator/CalculatorEngine.h"
#include "calculator/lepton/Exception.h"
#include "calculator/lepton/ExpressionParser.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::Quiet();
  return 0;
}

namespace {

// The tokens the calculator's keys put into the expression.
constexpr const char* kTokens[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", ".", "+", "-", "*", "/",
                                   "(", ")", "%", ">(2)", ">(3)", ">(-1)", ">", "@", "$PI", "$EUL", ","};
constexpr const char* kFunctions[] = {"sin", "cos", "tan", "cot", "asin", "acos", "atan", "acot", "sqrt",
                                      "cbrt", "ln", "log10", "exp", "abs", "floor", "ceil", "fact"};

void PressKeys(std::string_view keys) {
  CalculatorEngine engine;
  for (unsigned char key : keys.substr(0, 400)) {
    const unsigned n = key % 40;
    if (n < std::size(kTokens)) {
      engine.AppendToken(kTokens[n], (key & 0x40) != 0, (key & 0x80) != 0);
    } else {
      switch (n - std::size(kTokens)) {
        case 0: engine.AppendFunction(kFunctions[(key >> 6) * 5 % std::size(kFunctions)]); break;
        case 1: engine.AppendFunction(kFunctions[key % std::size(kFunctions)]); break;
        case 2: engine.AppendAns(); break;
        case 3: engine.AppendMemory(); break;
        case 4: engine.AppendExponent(); break;
        case 5: engine.Backspace(); break;
        case 6: engine.Clear(); break;
        case 7: engine.Evaluate(); break;
        case 8: engine.StoreMemory(); break;
        case 9: engine.ClearMemory(); break;
        case 10: engine.CycleAngleMode(); break;
        default: engine.Evaluate(); break;
      }
    }
    (void)engine.GetTopLine();
    (void)engine.GetMainLine();
    (void)engine.GetMemoryText();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view rest = fuzz::AsText(data + 1, size - 1);
  if (data[0] != 0) {
    PressKeys(rest);
    return 0;
  }
  const std::string text(rest.substr(0, 4096));
  try {
    const Lepton::ParsedExpression parsed = Lepton::ExpressionParser().parse(text);
    (void)parsed.evaluate();
  } catch (const Lepton::Exception&) {
  }
  (void)CalculatorEngine::ExpressionToDisplay(text);
  return 0;
}
