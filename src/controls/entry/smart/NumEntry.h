#pragma once
// An entry of one number with its own list of checkers. Pressed, it opens the text dialog,
// reads the number typed and runs the checkers; only a number that all accept is shown and
// told to the owner. An owner may put its own edit action in place of the dialog.

#include <functional>

#include "calculator/ValueChecker.h"
#include "controls/entry/smart/Entry.h"

namespace smart {

template <class T>
class NumEntry : public smart::Entry {
 public:
  using EditAction = std::function<bool(NumEntry&, Display*)>;

  void SetValue(T value) {
    value_ = value;
    hasValue_ = true;
  }
  T GetValue() const { return value_; }
  bool HasValue() const { return hasValue_; }
  void SetEditAction(EditAction action) { action_ = std::move(action); }
  bool Edit(Display* clicked) override {
    const bool taken = action_ ? action_(*this, clicked) : EditNumber();
    if (taken) ++edits_;
    return taken;
  }
  // Edits that took a value so far: an owner tells by it whether the user typed over what it
  // wrote, even the very same text.
  unsigned GetEditCount() const { return edits_; }

  // The checkers every new value passes; the owner fills them while it builds its rows.
  ValueCheckerCompound<T>& GetCheckers() { return checkers_; }
  // Runs the checkers; a refusal is shown ("title: message") and thrown on.
  T CheckValue(T value);
  // The text dialog (title, the text shown, 32 characters, the
  // on-screen keyboard); the number typed is read and checked before it is shown (an int
  // as its own text, a double as typed). False when left, not a number or refused.
  bool EditNumber();

 private:
  T value_{};
  bool hasValue_ = false;
  unsigned edits_ = 0;
  EditAction action_;
  ValueCheckerCompound<T> checkers_;
};

extern template class NumEntry<int>;
extern template class NumEntry<double>;

}  // namespace smart
