#pragma once
// Walks every window under a root depth first: a window, then its children, then its next
// sibling; the root itself is not visited.

class CWnd;

class ChildWindowIterator {
 public:
  explicit ChildWindowIterator(CWnd* root) : root_(root) {}
  // The next window of the walk; null at the end (and for a root without children).
  CWnd* Next();

 private:
  CWnd* root_;
  CWnd* current_ = nullptr;
  bool started_ = false;
};
