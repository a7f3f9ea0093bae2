#pragma once
// An allocator that keeps freed single objects for the next allocation of the same size: for
// what a paint makes and drops again and again (device contexts, GDI objects and their table
// entries), so that a steady repaint allocates nothing. Up to kSpareBlocks blocks of each
// size are kept; the rest go back to the heap. Internal to the user-interface stand-in.

#include <array>
#include <cstddef>
#include <mutex>
#include <new>

namespace pm {

template <std::size_t Size>
class SpareBlocks {
 public:
  static constexpr std::size_t kSpareBlocks = 256;

  static void* Allocate() {
    {
      std::lock_guard<std::mutex> guard(Lock());
      Store& s = Spare();
      if (s.count > 0) return s.blocks[--s.count];
    }
    return ::operator new(Size);
  }
  static void Free(void* p) {
    if (p == nullptr) return;
    {
      std::lock_guard<std::mutex> guard(Lock());
      Store& s = Spare();
      if (s.count < kSpareBlocks) {
        s.blocks[s.count++] = p;
        return;
      }
    }
    ::operator delete(p);
  }

 private:
  struct Store {
    std::array<void*, kSpareBlocks> blocks{};
    std::size_t count = 0;
  };
  // Never destroyed, like the store: blocks may be freed while the process ends.
  static std::mutex& Lock() {
    static std::mutex& lock = *new std::mutex();
    return lock;
  }
  static Store& Spare() {
    static Store& store = *new Store();
    return store;
  }
};

template <class T>
struct Recycling {
  static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);
  using value_type = T;

  Recycling() = default;
  template <class U>
  Recycling(const Recycling<U>&) {}  // NOLINT: rebinding converts implicitly

  T* allocate(std::size_t n) {
    if (n == 1) return static_cast<T*>(SpareBlocks<sizeof(T)>::Allocate());
    return static_cast<T*>(::operator new(n * sizeof(T)));
  }
  void deallocate(T* p, std::size_t n) {
    if (n == 1) {
      SpareBlocks<sizeof(T)>::Free(p);
    } else {
      ::operator delete(p);
    }
  }
  template <class U>
  bool operator==(const Recycling<U>&) const {
    return true;
  }
};

}  // namespace pm
