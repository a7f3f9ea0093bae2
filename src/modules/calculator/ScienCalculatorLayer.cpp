/*
 * Adds the scientific keys to the standard calculator. Each key's callback is an instance of
 * AppendKey or Function with its token built in, which passes the token to the engine through Run;
 * the angle key alone acts on the engine directly. CreateKeypad replaces the standard keypad and
 * is called by the base class while the window is created. By setting the memory key pointers it
 * also switches on the base class's memory handling.
 */
#include "modules/calculator/ScienCalculatorLayer.h"

namespace {

constexpr int kDigitFlags = KeypadButton::kLargeFont | KeypadButton::kFilled;
constexpr int kBasicFlags = KeypadButton::kFilled;
constexpr int kMemoryFlags = KeypadButton::kFrameless;
constexpr int kFunctionFlags = 0;

// The tokens are named arrays because a string literal cannot be a template argument, while an
// array with static storage can. The key shows its own label: the one marked x² appends ">(2)".
constexpr char kSquare[] = ">(2)";
constexpr char kCube[] = ">(3)";
constexpr char kReciprocal[] = ">(-1)";
constexpr char kPower[] = "^";
constexpr char kPowerOfTen[] = "10^";
constexpr char kRoot[] = "@";
constexpr char kOpen[] = "(";
constexpr char kClose[] = ")";
constexpr char kPi[] = "$PI";
constexpr char kEuler[] = "$EUL";
constexpr char kExp[] = "exp";
constexpr char kSqrt[] = "sqrt";
constexpr char kCbrt[] = "cbrt";
constexpr char kLog[] = "log10";
constexpr char kLn[] = "ln";
constexpr char kSin[] = "sin";
constexpr char kCos[] = "cos";
constexpr char kTan[] = "tan";
constexpr char kCot[] = "cot";
constexpr char kAsin[] = "asin";
constexpr char kAcos[] = "acos";
constexpr char kAtan[] = "atan";
constexpr char kAcot[] = "acot";

}  // namespace

using S = ScienCalculatorLayer;

// The two flags of AppendKey are MayStart and MultiplyBefore. Tokens that need something before
// them, such as the square or the power sign, pass false for both; "10^", "(", π and e pass true
// for both; ")" may start but asks for no multiplication.
ScienCalculatorLayer::ScienCalculatorLayer()
    : ftAngle_(this, &S::Angle, false),
      ftSquare_(this, &S::AppendKey<kSquare, false, false>, false),
      ftSin_(this, &S::Function<kSin>, false),
      ftCos_(this, &S::Function<kCos>, false),
      ftTan_(this, &S::Function<kTan>, false),
      ftCot_(this, &S::Function<kCot>, false),
      ftSqrt_(this, &S::Function<kSqrt>, false),
      ftAsin_(this, &S::Function<kAsin>, false),
      ftAcos_(this, &S::Function<kAcos>, false),
      ftAtan_(this, &S::Function<kAtan>, false),
      ftAcot_(this, &S::Function<kAcot>, false),
      ftCube_(this, &S::AppendKey<kCube, false, false>, false),
      ftPower_(this, &S::AppendKey<kPower, false, false>, false),
      ftPowerOfTen_(this, &S::AppendKey<kPowerOfTen, true, true>, false),
      ftExp_(this, &S::Function<kExp>, false),
      ftOpen_(this, &S::AppendKey<kOpen, true, true>, false),
      ftCbrt_(this, &S::Function<kCbrt>, false),
      ftRoot_(this, &S::AppendKey<kRoot, false, false>, false),
      ftLog_(this, &S::Function<kLog>, false),
      ftLn_(this, &S::Function<kLn>, false),
      ftClose_(this, &S::AppendKey<kClose, true, false>, false),
      ftExponent_(this, &S::Exponent, false),
      ftPi_(this, &S::AppendKey<kPi, true, true>, false),
      ftEuler_(this, &S::AppendKey<kEuler, true, true>, false),
      ftReciprocal_(this, &S::AppendKey<kReciprocal, false, false>, false) {}

// Destroyed here, the window still finds the callbacks and the key pointer of this class in place.
ScienCalculatorLayer::~ScienCalculatorLayer() { DestroyWindow(); }

void ScienCalculatorLayer::Angle() {
  // The mode changes first, so that the name read below is the new one. Before the keypad exists
  // there is no key to relabel, and without a window nothing to redraw.
  GetEngine().CycleAngleMode();
  if (!angleKey_) return;
  angleKey_->SetText(GetEngine().GetAngleModeName());
  RECT r = angleKey_->GetRect();
  if (GetSafeHwnd()) InvalidateRect(&r, FALSE);
}

float ScienCalculatorLayer::CreateKeypad() {
  // Nine columns by eight rows: rows 0 and 1 are left to the two display lines, row 2 holds the
  // memory, rows 3 to 7 the keys.
  GridLayout grid(GridLines::MakeEven(100, 0, 0, 9), GridLines::MakeEven(100, 0, 0, 8));
  // UpdateMemory and OnSize in the base class take a set memoryStoreKey_ as the sign that this
  // calculator has a memory.
  memoryStoreKey_ = AddKey(L"MS", grid.GetCell(0, 2), &ftMemoryStore_, kMemoryFlags);
  memoryRecallKey_ = AddKey(L"MR", grid.GetCell(1, 2), &ftMemoryRecall_, kMemoryFlags);
  memoryClearKey_ = AddKey(L"MC", grid.GetCell(2, 2), &ftMemoryClear_, kMemoryFlags);
  struct Key {
    const wchar_t* label;
    Ftion* callback;
    int flags;
  };
  // The keys are listed as they stand on screen, row by row. The callbacks are members of the
  // layer, so their addresses stay good as long as the keys need them.
  const Key rows[5][9] = {
      {{L"x\u00B2", &ftSquare_, kFunctionFlags}, {L"x\u00B3", &ftCube_, kFunctionFlags},
       {L"^", &ftPower_, kFunctionFlags}, {L"10\u02E3", &ftPowerOfTen_, kFunctionFlags},
       {L"e\u02E3", &ftExp_, kFunctionFlags}, {L"ANS", &ftAnswer_, kBasicFlags}, {L"C", &ftClear_, kBasicFlags},
       {L"\u232B", &ftBackspace_, kBasicFlags}, {L"/", &ftDivide_, kBasicFlags}},
      {{L"\u221A", &ftSqrt_, kFunctionFlags}, {L"\u00B3\u221A", &ftCbrt_, kFunctionFlags},
       {L"\u02E3\u221A", &ftRoot_, kFunctionFlags}, {L"log", &ftLog_, kFunctionFlags},
       {L"ln", &ftLn_, kFunctionFlags}, {L"7", &ftDigits_[7], kDigitFlags}, {L"8", &ftDigits_[8], kDigitFlags},
       {L"9", &ftDigits_[9], kDigitFlags}, {L"*", &ftTimes_, kBasicFlags}},
      {{L"sin", &ftSin_, kFunctionFlags}, {L"cos", &ftCos_, kFunctionFlags}, {L"tan", &ftTan_, kFunctionFlags},
       {L"cot", &ftCot_, kFunctionFlags}, {L"(", &ftOpen_, kFunctionFlags}, {L"4", &ftDigits_[4], kDigitFlags},
       {L"5", &ftDigits_[5], kDigitFlags}, {L"6", &ftDigits_[6], kDigitFlags}, {L"+", &ftPlus_, kBasicFlags}},
      {{L"sin\u207B\u00B9", &ftAsin_, kFunctionFlags}, {L"cos\u207B\u00B9", &ftAcos_, kFunctionFlags},
       {L"tan\u207B\u00B9", &ftAtan_, kFunctionFlags}, {L"cot\u207B\u00B9", &ftAcot_, kFunctionFlags},
       {L")", &ftClose_, kFunctionFlags}, {L"1", &ftDigits_[1], kDigitFlags}, {L"2", &ftDigits_[2], kDigitFlags},
       {L"3", &ftDigits_[3], kDigitFlags}, {L"-", &ftMinus_, kBasicFlags}},
      {{nullptr, &ftAngle_, kFunctionFlags}, {L"\u03C0", &ftPi_, kFunctionFlags}, {L"e", &ftEuler_, kFunctionFlags},
       {L"x\u207B\u00B9", &ftReciprocal_, kFunctionFlags}, {L"E", &ftExponent_, kFunctionFlags},
       {L"\u00B1", &ftSign_, kBasicFlags}, {L"0", &ftDigits_[0], kDigitFlags}, {L".", &ftPoint_, kBasicFlags},
       {L"=", &ftEquals_, kBasicFlags}},
  };
  for (int row = 0; row < 5; ++row)
    for (int column = 0; column < 9; ++column) {
      const Key& k = rows[row][column];
      // The one null label marks the angle key: its text is the engine's current angle mode, and
      // its pointer is kept so that Angle can change the text later.
      const CString label = k.label ? CString(k.label) : GetEngine().GetAngleModeName();
      KeypadButton* key = AddKey(label, grid.GetCell(column, row + 3), k.callback, k.flags);
      if (!k.label) angleKey_ = key;
    }
  const GridCell clear = grid.GetCell(2, 2);
  const GridCell last = grid.GetCell(8, 2);
  // The memory line takes what MC leaves free of row 2, from a third of the width to the right
  // edge, and there the lower of two halves: 31.25 to 37.5 percent of the height.
  GridLayout memoryGrid(GridLines::MakeRange(1, clear.right, last.right), GridLines::MakeRange(2, last.top, last.bottom));
  CreateLine(GetMemoryDisplay(), memoryGrid.GetCell(0, 1));
  // Comes last, since it writes to the memory line and sets the state of all three memory keys.
  UpdateMemory();
  // The share of the height kept for the display lines: two of eight rows.
  return 25.0f;
}
