#pragma once
// Child windows kept at places given in percent of their parent's client area: each edge
// whose flag is set follows the parent's size, the others stay where they are. Owners fill
// the registry when they create their children and apply it from their size handling.

#include <cstdint>
#include <map>

class CWnd;

struct PercentLayout {
  static constexpr std::uint32_t kTop = 1;
  static constexpr std::uint32_t kBottom = 2;
  static constexpr std::uint32_t kLeft = 4;
  static constexpr std::uint32_t kRight = 8;
  static constexpr std::uint32_t kAll = 15;

  // Percent of the parent's client width (left, right) and height (top, bottom).
  float left = 0;
  float top = 0;
  float right = 0;
  float bottom = 0;
  std::uint32_t flags = 0;

  // Moves and repaints the child; nothing without a child or without a flag.
  void Apply(CWnd* child) const;
};

class ChildLayout {
 public:
  // Registers or replaces the entry of the window; a null window is ignored.
  void SetEntry(CWnd* window, float left, float top, float right, float bottom, std::uint32_t flags);
  void Clear() { entries_.clear(); }
  // Applies every entry, in the order of the windows' addresses.
  void ApplyAll() const;

  std::size_t Size() const { return entries_.size(); }
  const PercentLayout* Find(CWnd* window) const;

 private:
  std::map<CWnd*, PercentLayout> entries_;
};
