#pragma once
// A display that, when pressed, runs an edit action and then tells its owner; and the kinds
// whose action is fixed here: a custom check, a button, a text typed in the text dialog.

#include <functional>

#include "controls/entry/smart/Display.h"

namespace smart {

class Entry : public Display, public Display::Entry {
 public:
  // Told after every edit that took a value.
  class Callback {
   public:
    virtual ~Callback() = default;
    virtual void OnChange(smart::Entry& entry) = 0;
  };

  Entry();

  void SetTitle(const CString& title) { title_ = title; }
  const CString& GetTitle() const { return title_; }
  // Registers (true) or removes (false) this entry as its display's edit action.
  void EnableEdit(bool enable);
  void SetOnChange(Callback* callback) { onChange_ = callback; }
  void SetAfterEdit(std::function<bool()> afterEdit) { afterEdit_ = std::move(afterEdit); }
  void SetCanEdit(std::function<bool()> canEdit) { canEdit_ = std::move(canEdit); }

  // Asks can-edit, edits, tells the callback, then answers with after-edit (true without one).
  bool Execute(Display* display) override;
  // The edit action alone.
  virtual bool Activate() { return Edit(this); }
  // The edit action; true when a value was taken.
  virtual bool Edit(Display* clicked) = 0;

 private:
  Callback* onChange_ = nullptr;
  std::function<bool()> afterEdit_;
  std::function<bool()> canEdit_;
  CString title_;
};

// An entry whose edit is the checker's answer (false without a checker).
class CustomEntry : public smart::Entry {
 public:
  class Checker {
   public:
    virtual ~Checker() = default;
    virtual bool Check() = 0;
  };
  void SetChecker(Checker* checker) { checker_ = checker; }
  bool Edit(Display*) override { return checker_ && checker_->Check(); }

 private:
  Checker* checker_ = nullptr;
};

// The press itself is the action.
class Button : public smart::Entry {
 public:
  bool Edit(Display*) override { return true; }
};

// A number typed in the text dialog (digit keys, at most 32 characters) becomes the text.
class TextEntry : public smart::Entry {
 public:
  bool Edit(Display* clicked) override;
};

}  // namespace smart
