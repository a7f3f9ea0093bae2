#pragma once
// Callback objects that bind a key to an operation of its owner (a page, dialog or widget).
// Owners hold them as members and bind them at construction; the soft-key bar and the key
// buttons keep only pointers, so an owner clears or replaces its keys before it goes.

class Ftion {
 public:
  virtual ~Ftion() = default;

  // Runs the bound operation; its result (meaningless for an operation returning nothing).
  virtual bool Invoke() = 0;
  // Runs the bound operation; whether it handled the call.
  virtual bool InvokeHandled() = 0;

  // May the key run the operation again while it is held.
  bool IsAutoRepeat() const { return autoRepeat_; }

 protected:
  explicit Ftion(bool autoRepeat) : autoRepeat_(autoRepeat) {}
  Ftion(const Ftion&) = default;
  Ftion& operator=(const Ftion&) = default;

 private:
  bool autoRepeat_;
};

// An operation of T returning nothing; it always counts as handled.
template <class T>
class FtionVoid final : public Ftion {
 public:
  using Member = void (T::*)();
  FtionVoid(T* owner, Member member, bool autoRepeat) : Ftion(autoRepeat), owner_(owner), member_(member) {}

  bool Invoke() override {
    Call();
    return false;
  }
  bool InvokeHandled() override {
    Call();
    return true;
  }

 private:
  void Call() {
    if (owner_ && member_) (owner_->*member_)();
  }
  T* owner_;
  Member member_;
};

// An operation of T that answers whether it handled the call.
template <class T>
class FtionBool final : public Ftion {
 public:
  using Member = bool (T::*)();
  FtionBool(T* owner, Member member, bool autoRepeat) : Ftion(autoRepeat), owner_(owner), member_(member) {}

  bool Invoke() override { return Call(); }
  bool InvokeHandled() override { return Call(); }

 private:
  bool Call() { return owner_ && member_ ? (owner_->*member_)() : false; }
  T* owner_;
  Member member_;
};
