/*
 * Wraps one standard string, s_, in a text class that uses int lengths and positions, with -1 for
 * not found. The cutting members return new texts, while edits, trimming and case changes work on
 * s_ in place. Positions and counts from the caller pass through Clamp or a similar check before
 * they reach the standard string, except in the element accessors, which throw. Character rules
 * come from the detail functions, and formatting goes through FormatAppend.
 */
#pragma once
// CString (wide) and CStringA (narrow bytes) over std::basic_string, with the members
// of the class library's string that the program uses.

#include <algorithm>
#include <string>
#include <string_view>

#include "platform/base/Format.h"

namespace pm::detail {
bool IsSpaceChar(wchar_t c);
bool IsSpaceChar(char c);
wchar_t ToUpperChar(wchar_t c);
char ToUpperChar(char c);
wchar_t ToLowerChar(wchar_t c);
char ToLowerChar(char c);
int CompareNoCase(std::wstring_view a, std::wstring_view b);
int CompareNoCase(std::string_view a, std::string_view b);
// The two overloads give the template one name to call; the type of out picks the wide or the
// narrow formatter.
inline void FormatAppend(std::wstring& out, const wchar_t* f, const FormatArg* a, std::size_t n) {
  FormatWideAppend(out, f, a, n);
}
inline void FormatAppend(std::string& out, const char* f, const FormatArg* a, std::size_t n) {
  FormatNarrowAppend(out, f, a, n);
}
}  // namespace pm::detail

template <class Ch>
class CStringT {
 public:
  using XCHAR = Ch;
  using PCXSTR = const Ch*;
  using StringType = std::basic_string<Ch>;
  using ViewType = std::basic_string_view<Ch>;

  CStringT() = default;
  // Reads up to the first zero; null gives an empty text.
  CStringT(const Ch* s) : s_(s ? s : EmptyText()) {}  // NOLINT(google-explicit-constructor)
  // Takes exactly length characters, zeros included, so that many must be readable at s. A
  // negative length gives an empty text.
  CStringT(const Ch* s, int length) : s_(s ? StringType(s, static_cast<std::size_t>(std::max(length, 0))) : StringType()) {}
  CStringT(Ch c, int repeat = 1) : s_(static_cast<std::size_t>(std::max(repeat, 0)), c) {}  // NOLINT
  CStringT(const StringType& s) : s_(s) {}  // NOLINT(google-explicit-constructor)
  CStringT(StringType&& s) : s_(std::move(s)) {}  // NOLINT(google-explicit-constructor)
  explicit CStringT(ViewType s) : s_(s) {}

  // Access
  int GetLength() const { return static_cast<int>(s_.size()); }
  bool IsEmpty() const { return s_.empty(); }
  // Clears the text; IsEmpty is the test.
  void Empty() { s_.clear(); }
  const Ch* GetString() const { return s_.c_str(); }
  // The pointer holds only until the text is next changed or destroyed.
  operator const Ch*() const { return s_.c_str(); }  // NOLINT(google-explicit-constructor)
  const StringType& str() const { return s_; }
  StringType& str() { return s_; }
  // at() throws std::out_of_range for an index equal to the length or above. A negative index
  // turns into a huge unsigned one and throws too.
  Ch GetAt(int i) const { return s_.at(static_cast<std::size_t>(i)); }
  Ch operator[](int i) const { return s_.at(static_cast<std::size_t>(i)); }
  void SetAt(int i, Ch c) { s_.at(static_cast<std::size_t>(i)) = c; }

  // Raw buffer access: GetBuffer gives room for at least n characters and a zero;
  // ReleaseBuffer(-1) ends the text at the first zero.
  Ch* GetBuffer(int minLength = 0) {
    // Growing fills with zeros, which is how ReleaseBuffer(-1) finds the end. GetBuffer(10) on
    // "abc" makes the length 10 until the release brings it back to 3, if nothing was written.
    if (minLength > GetLength()) s_.resize(static_cast<std::size_t>(minLength));
    return s_.data();
  }
  // Sets the length exactly, cutting the text or padding it with zeros.
  Ch* GetBufferSetLength(int length) {
    s_.resize(static_cast<std::size_t>(std::max(length, 0)));
    return s_.data();
  }
  void ReleaseBuffer(int newLength = -1) {
    if (newLength < 0) {
      const auto z = s_.find(Ch(0));
      if (z != StringType::npos) s_.resize(z);
    } else if (static_cast<std::size_t>(newLength) <= s_.size()) {
      // Can only shorten: a newLength above the present size leaves the text as it is.
      s_.resize(static_cast<std::size_t>(newLength));
    }
  }
  void Preallocate(int length) { s_.reserve(static_cast<std::size_t>(std::max(length, 0))); }
  void Truncate(int length) {
    if (length >= 0 && static_cast<std::size_t>(length) < s_.size()) s_.resize(static_cast<std::size_t>(length));
  }

  // Parts
  CStringT Left(int n) const { return CStringT(s_.substr(0, Clamp(n))); }
  CStringT Right(int n) const {
    // For "abcde" and n = 2, k is 2 and the cut starts at 3, giving "de". An n above the length
    // gives the whole text.
    const std::size_t k = Clamp(n);
    return CStringT(s_.substr(s_.size() - k));
  }
  CStringT Mid(int first) const { return Mid(first, GetLength()); }
  CStringT Mid(int first, int count) const {
    // substr throws when it starts past the end, so first is clamped; an oversized count it limits
    // itself. On "abcde", Mid(3, 10) gives "de" and Mid(9, 1) an empty text.
    const std::size_t f = Clamp(first);
    if (count < 0) count = 0;
    return CStringT(s_.substr(f, static_cast<std::size_t>(count)));
  }
  CStringT SpanIncluding(const Ch* set) const {
    // An empty or null set matches nothing, so the result is empty.
    const auto p = s_.find_first_not_of(set ? set : EmptyText());
    return Left(p == StringType::npos ? GetLength() : static_cast<int>(p));
  }
  CStringT SpanExcluding(const Ch* set) const {
    // Here an empty or null set stops nowhere and the whole text comes back, the reverse of
    // SpanIncluding.
    const auto p = s_.find_first_of(set ? set : EmptyText());
    return Left(p == StringType::npos ? GetLength() : static_cast<int>(p));
  }
  // Next token after start, skipping leading delimiters; start becomes -1 at the end.
  CStringT Tokenize(const Ch* delimiters, int& start) const {
    if (start < 0 || start >= GetLength()) { start = -1; return CStringT(); }
    const Ch* d = delimiters ? delimiters : EmptyText();
    const auto b = s_.find_first_not_of(d, static_cast<std::size_t>(start));
    if (b == StringType::npos) { start = -1; return CStringT(); }
    auto e = s_.find_first_of(d, b);
    if (e == StringType::npos) e = s_.size();
    // On "a,,b" with "," the first call gives "a" and start 2, the second "b" and start 4, the
    // length. Only the third call sets -1 and returns an empty text, so callers should test start
    // after each call, before using the token.
    start = static_cast<int>(e + 1 > s_.size() ? s_.size() : e + 1);
    return CStringT(s_.substr(b, e - b));
  }

  // Search; -1 when not found
  int Find(Ch c, int start = 0) const { return Pos(start < 0 ? StringType::npos : s_.find(c, static_cast<std::size_t>(start))); }
  int Find(const Ch* sub, int start = 0) const {
    // start may equal the length; only an empty sub is found there.
    if (!sub || start < 0 || start > GetLength()) return -1;
    return Pos(s_.find(sub, static_cast<std::size_t>(start)));
  }
  int ReverseFind(Ch c) const { return Pos(s_.rfind(c)); }
  int FindOneOf(const Ch* set) const { return Pos(set ? s_.find_first_of(set) : StringType::npos); }

  // Edits
  int Replace(Ch from, Ch to) {
    int n = 0;
    for (auto& c : s_) if (c == from) { c = to; ++n; }
    return n;
  }
  // Built in one pass into a new text: linear time, and from/to may point into this text.
  int Replace(const Ch* from, const Ch* to) {
    // An empty from would match everywhere without moving forward, so the loop below would never
    // end.
    if (!from || !*from) return 0;
    const ViewType f(from), t(to ? to : EmptyText());
    std::size_t p = s_.find(f);
    if (p == StringType::npos) return 0;
    StringType result;
    std::size_t done = 0;
    int n = 0;
    // The search goes on behind the last match in the old text, so inserted text is not searched
    // again. Replacing "aa" by "b" in "aaa" gives "ba" and returns 1.
    for (; p != StringType::npos; p = s_.find(f, done)) {
      result.append(s_, done, p - done).append(t);
      done = p + f.size();
      ++n;
    }
    result.append(s_, done, StringType::npos);
    s_.swap(result);
    return n;
  }
  int Remove(Ch c) {
    const auto old = s_.size();
    // std::remove moves the kept characters to the front and erase cuts off the leftover tail; the
    // drop in size is the number removed.
    s_.erase(std::remove(s_.begin(), s_.end(), c), s_.end());
    return static_cast<int>(old - s_.size());
  }
  // The temporary text lives until the inner call has returned, so its pointer stays valid for it.
  int Insert(int index, Ch c) { return Insert(index, CStringT(c).GetString()); }
  int Insert(int index, const Ch* text) {
    // An index past the end appends and a negative one inserts at the front. The new length is
    // returned.
    s_.insert(Clamp(index), text ? text : EmptyText());
    return GetLength();
  }
  int Delete(int index, int count = 1) {
    if (index < 0) index = 0;
    // erase throws if it starts past the end, hence the index test, but limits count itself.
    // Delete(3, 10) on "abcde" leaves "abc" and returns 3.
    if (count > 0 && index < GetLength()) s_.erase(static_cast<std::size_t>(index), static_cast<std::size_t>(count));
    return GetLength();
  }
  // Trimming the right end first leaves fewer characters to move when the left end is erased.
  CStringT& Trim() { return TrimRight().TrimLeft(); }
  CStringT& Trim(Ch c) { return TrimRight(c).TrimLeft(c); }
  CStringT& Trim(const Ch* set) { return TrimRight(set).TrimLeft(set); }
  CStringT& TrimLeft() {
    std::size_t i = 0;
    while (i < s_.size() && pm::detail::IsSpaceChar(s_[i])) ++i;
    s_.erase(0, i);
    return *this;
  }
  // If the text is all c the search gives npos, which min turns into the size, so everything is
  // erased.
  CStringT& TrimLeft(Ch c) { s_.erase(0, std::min(s_.find_first_not_of(c), s_.size())); return *this; }
  CStringT& TrimLeft(const Ch* set) {
    // With an empty or null set the search stops at 0 and nothing is erased.
    s_.erase(0, std::min(s_.find_first_not_of(set ? set : EmptyText()), s_.size()));
    return *this;
  }
  CStringT& TrimRight() {
    std::size_t n = s_.size();
    while (n > 0 && pm::detail::IsSpaceChar(s_[n - 1])) --n;
    s_.resize(n);
    return *this;
  }
  // p is the last character to keep, hence p + 1: trimming blanks from "ab  " finds p = 1 and
  // leaves length 2. npos means that nothing is kept.
  CStringT& TrimRight(Ch c) { const auto p = s_.find_last_not_of(c); s_.resize(p == StringType::npos ? 0 : p + 1); return *this; }
  CStringT& TrimRight(const Ch* set) {
    const auto p = s_.find_last_not_of(set ? set : EmptyText());
    s_.resize(p == StringType::npos ? 0 : p + 1);
    return *this;
  }
  CStringT& MakeUpper() { for (auto& c : s_) c = pm::detail::ToUpperChar(c); return *this; }
  CStringT& MakeLower() { for (auto& c : s_) c = pm::detail::ToLowerChar(c); return *this; }
  CStringT& MakeReverse() { std::reverse(s_.begin(), s_.end()); return *this; }

  // Comparison: <0, 0, >0 by code unit value, or without case
  int Compare(const Ch* other) const { return ViewType(s_).compare(ViewType(other ? other : EmptyText())); }
  int CompareNoCase(const Ch* other) const {
    return pm::detail::CompareNoCase(ViewType(s_), ViewType(other ? other : EmptyText()));
  }

  // Building
  CStringT& Append(const Ch* text) { if (text) s_ += text; return *this; }
  // Stops at a zero inside the first n characters, never reading past the text's end.
  CStringT& Append(const Ch* text, int n) {
    if (!text || n <= 0) return *this;
    const Ch* zero = std::char_traits<Ch>::find(text, static_cast<std::size_t>(n), Ch(0));
    s_.append(text, zero ? static_cast<std::size_t>(zero - text) : static_cast<std::size_t>(n));
    return *this;
  }
  CStringT& AppendChar(Ch c) { s_ += c; return *this; }
  CStringT& operator+=(const CStringT& o) { s_ += o.s_; return *this; }
  CStringT& operator+=(const Ch* o) { return Append(o); }
  CStringT& operator+=(Ch c) { s_ += c; return *this; }
  CStringT& operator+=(const StringType& o) { s_ += o; return *this; }
  CStringT& operator=(const Ch* s) { s_ = s ? s : EmptyText(); return *this; }
  CStringT& operator=(Ch c) { s_.assign(1, c); return *this; }
  CStringT& operator=(const StringType& s) { s_ = s; return *this; }

  // The text itself may be the format or an argument (s.Format(L"(%s)", s)): then the
  // result is built apart, since clearing first would destroy the input.
  template <class... A>
  void Format(const Ch* format, const A&... args) {
    // The extra FormatArg keeps the array from having size zero when there are no arguments; the
    // count passed on leaves it out.
    const pm::FormatArg list[] = {pm::FormatArg(args)..., pm::FormatArg()};
    // The range tested is the whole storage with its final zero, not just the present length.
    if (pm::FormatInputsOverlap(format, list, sizeof...(A), s_.data(), s_.data() + s_.capacity() + 1)) {
      StringType result;
      pm::detail::FormatAppend(result, format, list, sizeof...(A));
      s_.swap(result);
      return;
    }
    s_.clear();
    pm::detail::FormatAppend(s_, format, list, sizeof...(A));
  }
  template <class... A>
  void AppendFormat(const Ch* format, const A&... args) {
    const pm::FormatArg list[] = {pm::FormatArg(args)..., pm::FormatArg()};
    pm::detail::FormatAppend(s_, format, list, sizeof...(A));
  }

  friend CStringT operator+(const CStringT& a, const CStringT& b) { return CStringT(a.s_ + b.s_); }
  friend CStringT operator+(const CStringT& a, const Ch* b) { CStringT r(a); r += b; return r; }
  friend CStringT operator+(const Ch* a, const CStringT& b) { CStringT r(a); r += b; return r; }
  friend CStringT operator+(const CStringT& a, Ch b) { CStringT r(a); r += b; return r; }
  friend CStringT operator+(Ch a, const CStringT& b) { CStringT r(a); r += b; return r; }

  friend bool operator==(const CStringT& a, const CStringT& b) { return a.s_ == b.s_; }
  // Without the pointer overloads, comparing with a literal would be ambiguous, since a text
  // converts to a pointer and a pointer to a text.
  friend bool operator==(const CStringT& a, const Ch* b) { return a.Compare(b) == 0; }
  friend bool operator!=(const CStringT& a, const CStringT& b) { return a.s_ != b.s_; }
  friend bool operator!=(const CStringT& a, const Ch* b) { return a.Compare(b) != 0; }
  friend bool operator<(const CStringT& a, const CStringT& b) { return a.s_ < b.s_; }
  friend bool operator>(const CStringT& a, const CStringT& b) { return a.s_ > b.s_; }
  friend bool operator<=(const CStringT& a, const CStringT& b) { return a.s_ <= b.s_; }
  friend bool operator>=(const CStringT& a, const CStringT& b) { return a.s_ >= b.s_; }

 private:
  // A literal has a fixed character type, so the template's empty text is an array holding one
  // zero.
  static const Ch* EmptyText() { static const Ch z[1] = {Ch(0)}; return z; }
  // Turns any int into a position from 0 to the size. For a length of 5, -2 gives 0, 3 stays 3 and
  // 9 gives 5.
  std::size_t Clamp(int n) const {
    if (n <= 0) return 0;
    return std::min(static_cast<std::size_t>(n), s_.size());
  }
  static int Pos(std::size_t p) { return p == StringType::npos ? -1 : static_cast<int>(p); }

  StringType s_;
};

using CString = CStringT<wchar_t>;
using CStringW = CStringT<wchar_t>;
using CStringA = CStringT<char>;

// Lets the texts be keys of unordered containers. It hashes the same string that operator==
// compares, so equal texts hash alike and case matters.
template <class Ch>
struct std::hash<CStringT<Ch>> {
  std::size_t operator()(const CStringT<Ch>& s) const noexcept { return std::hash<std::basic_string<Ch>>()(s.str()); }
};
