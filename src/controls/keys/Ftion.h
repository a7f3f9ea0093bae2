#pragma once
// Callback objects that bind a key to an operation of its owner (a page, dialog or widget).
// Owners hold them (as members, or owned through a pointer member) and bind them at
// construction, so a callback ends no later than its owner. Whoever runs a callback later
// (the soft-key bar, a keypad button, an entry) keeps a FtionRef: once the callback has
// ended with its owner, the reference is empty and the key does nothing.

#include <memory>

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
  // A copy is another callback with a life of its own: references to the original never
  // reach it.
  Ftion(const Ftion& other) : autoRepeat_(other.autoRepeat_) {}
  Ftion& operator=(const Ftion& other) {
    autoRepeat_ = other.autoRepeat_;
    return *this;
  }

 private:
  friend class FtionRef;

  bool autoRepeat_;
  // The lifetime token: it shares nothing but ends with this object, which the weak
  // references of FtionRef notice. It never deletes the callback.
  std::shared_ptr<Ftion> self_{this, [](Ftion*) {}};
};

// A reference to a callback that is run later. It holds no ownership; a callback that has
// ended is never reached through it.
class FtionRef {
 public:
  FtionRef() = default;
  // Implicit, so that the binding calls keep taking plain callback pointers (a pointer to a
  // callback that stands, or null).
  FtionRef(Ftion* callback) {  // NOLINT(google-explicit-constructor)
    if (callback == nullptr) return;
    callback_ = callback->self_;
    given_ = true;
  }

  // The callback while it stands; null when none was given or it has ended.
  Ftion* Get() const { return callback_.lock().get(); }
  // A callback was given and has ended since.
  bool IsGone() const { return given_ && callback_.expired(); }

 private:
  std::weak_ptr<Ftion> callback_;
  bool given_ = false;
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
