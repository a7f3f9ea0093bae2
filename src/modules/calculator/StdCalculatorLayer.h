#pragma once
// The standard calculator: two display lines over a keypad of digits and the four basic
// operations, drawn by the layer itself and worked with the pointer and, in soft-key mode,
// with the instrument's keys and a keyboard's numeric keypad. An ordinary key acts when the
// pointer is released over it; backspace acts at once and repeats while held (500 ms, then
// every 90 ms). The first Escape clears the expression, the second closes the tool.

#include <memory>
#include <vector>

#include "calculator/CalculatorEngine.h"
#include "controls/entry/smart/Display.h"
#include "controls/keys/KeypadButton.h"
#include "modules/calculator/CalculatorLayer.h"

class StdCalculatorLayer : public CalculatorLayer {
 public:
  static constexpr UINT_PTR kRepeatTimer = 123;
  static constexpr UINT kFirstRepeatMs = 500;
  static constexpr UINT kNextRepeatMs = 90;

  StdCalculatorLayer();
  ~StdCalculatorLayer() override;

  void SetupSoftKeys(SoftKeyBar& bar) override;
  void OnEscape() override;
  // Makes the keys and returns the height of the display area in percent of the client height.
  virtual float CreateKeypad();

  void UpdateDisplays();
  void UpdateMemory();

  CalculatorEngine& GetEngine() { return engine_; }
  const std::vector<std::unique_ptr<KeypadButton>>& GetKeys() const { return keys_; }
  // The key with that label, or null.
  KeypadButton* FindKey(const CString& label) const;
  smart::Display& GetExpressionDisplay() { return expression_; }
  smart::Display& GetResultDisplay() { return result_; }
  smart::Display& GetMemoryDisplay() { return memory_; }
  int GetPressedKey() const { return pressed_; }

 protected:
  int OnCreate(LPCREATESTRUCT create) override;
  void OnSize(UINT type, int cx, int cy) override;
  void OnPaint() override;
  void OnLButtonDown(UINT flags, CPoint point) override;
  void OnLButtonDblClk(UINT flags, CPoint point) override;
  void OnMouseMove(UINT flags, CPoint point) override;
  void OnLButtonUp(UINT flags, CPoint point) override;
  void OnTimer(UINT_PTR id) override;
  void OnDestroy() override;

  // Adds a key at the cell of the grid; the key list owns it.
  KeypadButton* AddKey(const CString& label, const GridCell& cell, Ftion* callback, int flags);
  // Creates a display line at the cell with the lines' style and registers it.
  bool CreateLine(smart::Display& line, const GridCell& cell);

  // The standard keys' commands, also used by the scientific keypad.
  void MemoryStore();
  void MemoryRecall() { Run([this] { engine_.AppendMemory(); }); }
  void MemoryClear() { Run([this] { engine_.ClearMemory(); }); }
  void ClearAll() { Run([this] { engine_.Clear(); }); }
  void BackspaceKey() { Run([this] { engine_.Backspace(); }); }
  template <int Digit>
  void DigitKey() {
    Run([this] { engine_.AppendToken(std::string(1, static_cast<char>('0' + Digit)), true, false); });
  }
  void PointKey() { Run([this] { engine_.AppendToken(".", true, false); }); }
  void SignKey() { Run([this] { engine_.AppendToken("-", true, false); }); }
  void PlusKey() { Run([this] { engine_.AppendToken("+", false, false); }); }
  void MinusKey() { Run([this] { engine_.AppendToken("-", false, false); }); }
  void TimesKey() { Run([this] { engine_.AppendToken("*", false, false); }); }
  void DivideKey() { Run([this] { engine_.AppendToken("/", false, false); }); }
  void EqualsKey() { Run([this] { engine_.Evaluate(); }); }
  void AnswerKey() { Run([this] { engine_.AppendAns(); }); }
  // Runs the command, then shows the engine's lines.
  template <class F>
  void Run(F command) {
    command();
    UpdateDisplays();
  }

  KeypadButton* memoryStoreKey_ = nullptr;
  KeypadButton* memoryRecallKey_ = nullptr;
  KeypadButton* memoryClearKey_ = nullptr;

  FtionVoid<StdCalculatorLayer> ftMemoryStore_, ftMemoryRecall_, ftMemoryClear_, ftClear_, ftBackspace_;
  FtionVoid<StdCalculatorLayer> ftDigits_[10];
  FtionVoid<StdCalculatorLayer> ftPoint_, ftSign_, ftPlus_, ftMinus_, ftTimes_, ftDivide_, ftEquals_, ftAnswer_;

 private:
  void PressAt(CPoint point);
  void InvalidateKey(int index);
  bool Inside(int index, CPoint point) const;

  int pressed_ = -1;
  int left_ = -1;
  smart::Display expression_;
  smart::Display result_;
  smart::Display memory_;
  std::vector<std::unique_ptr<KeypadButton>> keys_;
  CalculatorEngine engine_;
};
