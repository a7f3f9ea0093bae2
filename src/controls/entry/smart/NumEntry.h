#pragma once
// An entry of one number; what pressing it does (the dialog, the parsing, the checks) is the
// action its owner puts in.

#include <functional>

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
  bool Edit(Display* clicked) override { return action_ && action_(*this, clicked); }

 private:
  T value_{};
  bool hasValue_ = false;
  EditAction action_;
};

}  // namespace smart
