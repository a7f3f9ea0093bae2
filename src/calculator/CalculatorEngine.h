#pragma once
// The model of the standard and scientific calculators: the expression the user builds
// key by key (as parser text), the angle unit, the last result (ANS), one memory value and
// the text of the last result or error. A key is refused only when the parser says that
// no further input could make the text valid. No window, no thread; nothing is thrown.

#include <string>

#include "platform/base/CString.h"

class CalculatorEngine {
 public:
  enum AngleMode { Degrees = 0, Radians = 1, Grads = 2 };

  // Adds a token: mayStart lets it begin an expression (and a new one after a result);
  // multiplyBefore puts "*" in front when the expression ends in an operand.
  void AppendToken(const std::string& token, bool mayStart, bool multiplyBefore);
  void AppendFunction(const std::string& name);
  void AppendAns();
  void AppendMemory();
  void AppendExponent();
  void Backspace();
  void Clear();
  void Evaluate();
  void StoreMemory();
  void ClearMemory();
  void CycleAngleMode();

  CString GetMemoryText() const;
  CString GetAngleModeName() const;
  CString GetTopLine() const;
  CString GetMainLine() const;
  bool IsEmpty() const { return expression_.empty(); }
  bool HasResult() const { return !resultText_.IsEmpty(); }
  bool IsMemorySet() const { return memorySet_; }
  int GetAngleMode() const { return angleMode_; }
  const std::string& GetExpression() const { return expression_; }
  double GetAns() const { return ans_; }

  // The text with the angle-unit suffix on every trigonometric name ("sin(" -> "sin_o(").
  std::string ApplyAngleMode(const std::string& text) const;
  // The text as the display shows it: named values and operators as mathematical symbols.
  static CString ExpressionToDisplay(const std::string& text);
  // At most 10 significant digits in the classic locale.
  static std::string FormatValue(double value);

 private:
  int angleMode_ = Degrees;
  std::string expression_;
  CString resultText_;
  double ans_ = 0.0;
  double memory_ = 0.0;
  bool memorySet_ = false;
};
