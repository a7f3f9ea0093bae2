#pragma once
// The one printf-style formatter of the program. Arguments are captured by type
// (never through C varargs) and formatted with the Windows meaning of the format:
// in a wide format %s and %c are wide, %hs/%S/%hc/%C narrow; in a narrow format the
// other way round; %ls/%lc are always wide. Narrow texts are UTF-8.

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

namespace pm {

class FormatArg {
 public:
  enum class Kind : std::uint8_t { None, Int, UInt, Double, Wide, Narrow, Pointer };

  FormatArg() = default;

  template <class T>
    requires(std::is_integral_v<T> && std::is_signed_v<T>)
  FormatArg(T v) : kind_(Kind::Int), i_(static_cast<std::int64_t>(v)) {}  // NOLINT

  template <class T>
    requires(std::is_integral_v<T> && std::is_unsigned_v<T>)
  FormatArg(T v) : kind_(Kind::UInt), u_(static_cast<std::uint64_t>(v)) {}  // NOLINT

  template <class T>
    requires std::is_enum_v<T>
  FormatArg(T v) : FormatArg(static_cast<std::underlying_type_t<T>>(v)) {}  // NOLINT

  FormatArg(double v) : kind_(Kind::Double), d_(v) {}  // NOLINT
  FormatArg(float v) : kind_(Kind::Double), d_(v) {}   // NOLINT
  FormatArg(long double v) : kind_(Kind::Double), d_(static_cast<double>(v)) {}  // NOLINT

  FormatArg(const wchar_t* s) : kind_(Kind::Wide), ws_(s), len_(s ? std::wstring_view(s).size() : 0) {}  // NOLINT
  FormatArg(wchar_t* s) : FormatArg(static_cast<const wchar_t*>(s)) {}  // NOLINT
  FormatArg(const std::wstring& s) : kind_(Kind::Wide), ws_(s.c_str()), len_(s.size()) {}  // NOLINT
  FormatArg(std::wstring_view s) : kind_(Kind::Wide), ws_(s.data()), len_(s.size()) {}  // NOLINT
  FormatArg(const char* s) : kind_(Kind::Narrow), ns_(s), len_(s ? std::string_view(s).size() : 0) {}  // NOLINT
  FormatArg(char* s) : FormatArg(static_cast<const char*>(s)) {}  // NOLINT
  FormatArg(const std::string& s) : kind_(Kind::Narrow), ns_(s.c_str()), len_(s.size()) {}  // NOLINT
  FormatArg(std::string_view s) : kind_(Kind::Narrow), ns_(s.data()), len_(s.size()) {}  // NOLINT

  // Text classes of the program (CString, CStringA) are taken by their buffer.
  template <class T>
    requires requires(const T& t) {
      { t.GetString() } -> std::convertible_to<const wchar_t*>;
      { t.GetLength() } -> std::convertible_to<int>;
    }
  FormatArg(const T& s) : kind_(Kind::Wide), ws_(s.GetString()), len_(static_cast<std::size_t>(s.GetLength())) {}  // NOLINT

  template <class T>
    requires requires(const T& t) {
      { t.GetString() } -> std::convertible_to<const char*>;
      { t.GetLength() } -> std::convertible_to<int>;
    }
  FormatArg(const T& s) : kind_(Kind::Narrow), ns_(s.GetString()), len_(static_cast<std::size_t>(s.GetLength())) {}  // NOLINT

  FormatArg(const void* p) : kind_(Kind::Pointer), u_(reinterpret_cast<std::uintptr_t>(p)) {}  // NOLINT
  FormatArg(std::nullptr_t) : kind_(Kind::Pointer), u_(0) {}  // NOLINT

  Kind kind() const { return kind_; }
  // Numbers by value (a double truncated and saturated, a pointer by its address);
  // texts and a missing argument give 0. AsUInt is the bit pattern of AsInt, except that
  // a double of 2^63 or more saturates at the unsigned maximum.
  std::int64_t AsInt() const;
  std::uint64_t AsUInt() const;
  double AsDouble() const;
  const wchar_t* WideData() const { return ws_; }
  const char* NarrowData() const { return ns_; }
  std::size_t Length() const { return len_; }

 private:
  Kind kind_ = Kind::None;
  union {
    std::int64_t i_;
    std::uint64_t u_ = 0;
    double d_;
  };
  const wchar_t* ws_ = nullptr;
  const char* ns_ = nullptr;
  std::size_t len_ = 0;
};

// Appends the formatted text to out. Missing arguments format as empty/zero; an unknown
// conversion is copied as it stands. The format or a text argument may lie in out itself.
void FormatWideAppend(std::wstring& out, const wchar_t* format, const FormatArg* args, std::size_t count);
void FormatNarrowAppend(std::string& out, const char* format, const FormatArg* args, std::size_t count);

// True when the format or a text argument lies in the bytes [begin, end), so that writing
// there while formatting would change the input (a string formatted with itself).
bool FormatInputsOverlap(const void* format, const FormatArg* args, std::size_t count, const void* begin,
                         const void* end);

template <class... A>
std::wstring FormatW(const wchar_t* format, const A&... args) {
  const FormatArg list[] = {FormatArg(args)..., FormatArg()};
  std::wstring out;
  FormatWideAppend(out, format, list, sizeof...(A));
  return out;
}

template <class... A>
std::string FormatA(const char* format, const A&... args) {
  const FormatArg list[] = {FormatArg(args)..., FormatArg()};
  std::string out;
  FormatNarrowAppend(out, format, list, sizeof...(A));
  return out;
}

}  // namespace pm
