/*
 * Formats printf-style text, with the conversions and integer sizes of Windows, onto the end of a
 * narrow or wide string. FormatAppend first checks whether an input lies in the output's own
 * storage; FormatInto then walks the format, copies plain runs, has ReadSpec gather the fields of
 * each conversion in a Spec and passes the argument to the matching Put function. All of them
 * write through one Sink, which must be flushed at the end. Arguments carry their kind, so a
 * conversion that does not suit its argument converts it or prints a default.
 */
#include "platform/base/Format.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

#include "platform/base/TextCodec.h"

namespace pm {

// Doubles are cut toward zero. NaN gives 0 and values outside the 64-bit range give the nearest
// limit, because a plain cast of them is undefined in C++. Texts count as 0.
std::int64_t FormatArg::AsInt() const {
  switch (kind_) {
    case Kind::Int: return i_;
    case Kind::UInt:
    case Kind::Pointer: return static_cast<std::int64_t>(u_);
    case Kind::Double:
      if (std::isnan(d_)) return 0;
      if (d_ <= -0x1p63) return std::numeric_limits<std::int64_t>::min();
      if (d_ >= 0x1p63) return std::numeric_limits<std::int64_t>::max();
      return static_cast<std::int64_t>(d_);
    default: return 0;
  }
}

std::uint64_t FormatArg::AsUInt() const {
  // Doubles from 2^63 up to 2^64 do not fit AsInt and are converted directly. Everything else goes
  // through AsInt, so -1.0 wraps to the largest 64-bit value.
  if (kind_ == Kind::Double && d_ >= 0x1p63) return d_ >= 0x1p64 ? std::numeric_limits<std::uint64_t>::max() : static_cast<std::uint64_t>(d_);
  return static_cast<std::uint64_t>(AsInt());
}

double FormatArg::AsDouble() const {
  switch (kind_) {
    case Kind::Int: return static_cast<double>(i_);
    case Kind::UInt: return static_cast<double>(u_);
    case Kind::Double: return d_;
    default: return 0.0;
  }
}

namespace {

// Widths and precisions are capped here: a damaged format or a stray number given to
// '*' must not ask for gigabytes of padding.
constexpr int kMaxField = 1 << 20;
constexpr std::string_view kNullText = "(null)";

// Collects output in a stack buffer and hands it to the string in few, exactly sized
// appends, so that a short text costs one allocation at most.
template <class Ch>
class Sink {
 public:
  explicit Sink(std::basic_string<Ch>& out) : out_(out) {}
  Sink(const Sink&) = delete;
  Sink& operator=(const Sink&) = delete;

  void Put(Ch c) {
    // Flushing happens before a write into a full buffer, not after the write that fills it, so n_
    // may rest at kCapacity between calls.
    if (n_ == kCapacity) Flush();
    buf_[n_++] = c;
  }
  void Append(const Ch* p, std::size_t len) {
    // n_ never exceeds kCapacity, so the subtraction cannot wrap. A run larger than the whole
    // buffer goes straight to the string, after the flush that keeps the output in order.
    if (len > kCapacity - n_) {
      Flush();
      if (len > kCapacity) {
        out_.append(p, len);
        return;
      }
    }
    std::memcpy(buf_ + n_, p, len * sizeof(Ch));
    n_ += len;
  }
  // ASCII bytes (digits, signs, "(null)") into either kind of output.
  void AppendAscii(std::string_view s) {
    if constexpr (std::is_same_v<Ch, char>) {
      Append(s.data(), s.size());
    } else {
      for (char c : s) Put(static_cast<Ch>(static_cast<unsigned char>(c)));
    }
  }
  void Fill(Ch c, std::size_t count) {
    while (count > 0) {
      if (n_ == kCapacity) Flush();
      const std::size_t k = std::min(count, kCapacity - n_);
      std::fill_n(buf_ + n_, k, c);
      n_ += k;
      count -= k;
    }
  }
  // Has to be called once more after the last output: no destructor does it, and what is still in
  // the buffer would be lost.
  void Flush() {
    out_.append(buf_, n_);
    n_ = 0;
  }

 private:
  static constexpr std::size_t kCapacity = 256;
  std::basic_string<Ch>& out_;
  std::size_t n_ = 0;
  Ch buf_[kCapacity];
};

enum class CharSize : std::uint8_t { Default, Narrow, Wide };

// The fields of one conversion. ReadSpec fills all but conv, which FormatInto sets from the
// character after them.
struct Spec {
  bool left = false;
  bool plus = false;
  bool space = false;
  bool alt = false;
  bool zero = false;
  // From 0 to kMaxField; a negative width given through '*' sets left instead.
  int width = 0;
  int precision = -1;  // -1: none given
  int intBits = 32;    // integers without a size are 32 bits wide, as on Windows
  CharSize charSize = CharSize::Default;
  char conv = 0;
};

// ---- padding ----

template <class Ch>
void PadBefore(Sink<Ch>& sink, const Spec& spec, std::size_t chars, bool zeroAllowed) {
  const auto width = static_cast<std::size_t>(spec.width);
  // Texts pass zeroAllowed, so '0' pads them with zeros. Numbers do not, because their zeros
  // belong between the sign and the digits and are added by the number functions themselves.
  if (!spec.left && width > chars) sink.Fill(spec.zero && zeroAllowed ? Ch('0') : Ch(' '), width - chars);
}

template <class Ch>
void PadAfter(Sink<Ch>& sink, const Spec& spec, std::size_t chars) {
  const auto width = static_cast<std::size_t>(spec.width);
  if (spec.left && width > chars) sink.Fill(Ch(' '), width - chars);
}

// ---- texts and characters ----

bool IsAscii(std::string_view s) {
  for (char c : s)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

bool IsAscii(std::wstring_view s) {
  for (wchar_t c : s)
    if (static_cast<std::uint32_t>(c) >= 0x80) return false;
  return true;
}

std::size_t PrecisionLimit(const Spec& spec) {
  // Without a precision the limit is the largest size, so that taking the minimum keeps the whole
  // text.
  return spec.precision < 0 ? std::numeric_limits<std::size_t>::max() : static_cast<std::size_t>(spec.precision);
}

// Width and precision count characters: wide units, or whole UTF-8 sequences in a narrow
// output (as a single-byte code page counts them), which are never cut apart.
template <class Ch>
void PutWideText(Sink<Ch>& sink, const Spec& spec, std::wstring_view text) {
  // Cut while the text is still wide, so that the conversion to UTF-8 below never sees half a
  // character, and padding counts characters instead of bytes.
  text = text.substr(0, std::min(text.size(), PrecisionLimit(spec)));
  PadBefore(sink, spec, text.size(), true);
  if constexpr (std::is_same_v<Ch, wchar_t>) {
    sink.Append(text.data(), text.size());
  } else if (IsAscii(text)) {
    for (wchar_t c : text) sink.Put(static_cast<char>(c));
  } else {
    const std::string utf8 = WideToUtf8(text);
    sink.Append(utf8.data(), utf8.size());
  }
  PadAfter(sink, spec, text.size());
}

template <class Ch>
void PutNarrowText(Sink<Ch>& sink, const Spec& spec, std::string_view text) {
  if constexpr (std::is_same_v<Ch, wchar_t>) {
    // Text beyond ASCII is decoded first, since width and precision would otherwise count its
    // bytes.
    if (!IsAscii(text)) {
      PutWideText(sink, spec, Utf8ToWide(text));
      return;
    }
    text = text.substr(0, std::min(text.size(), PrecisionLimit(spec)));
    PadBefore(sink, spec, text.size(), true);
    sink.AppendAscii(text);
    PadAfter(sink, spec, text.size());
  } else {
    const std::size_t limit = PrecisionLimit(spec);
    std::size_t chars = 0;
    std::size_t cut = text.size();
    for (std::size_t i = 0; i < text.size(); ++i) {
      // Bytes of the form 10xxxxxx continue a character and are not counted, so a cut falls only
      // where a new one starts. "%.1s" with the bytes C3 A9 21 counts C3, skips A9, and stops at
      // 21 with cut = 2.
      if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
      if (chars == limit) {
        cut = i;
        break;
      }
      ++chars;
    }
    PadBefore(sink, spec, chars, true);
    sink.Append(text.data(), cut);
    PadAfter(sink, spec, chars);
  }
}

// %s takes whatever text it is given, converting between UTF-8 and wide as needed.
template <class Ch>
void PutText(Sink<Ch>& sink, const Spec& spec, const FormatArg& arg) {
  switch (arg.kind()) {
    case FormatArg::Kind::Wide:
      if (arg.WideData()) return PutWideText(sink, spec, std::wstring_view(arg.WideData(), arg.Length()));
      return PutNarrowText(sink, spec, kNullText);
    case FormatArg::Kind::Narrow:
      return PutNarrowText(sink, spec, arg.NarrowData() ? std::string_view(arg.NarrowData(), arg.Length()) : kNullText);
    // A null pointer prints "(null)". Any other untyped pointer prints as empty text, since
    // nothing tells what it points to; numbers below do the same.
    case FormatArg::Kind::Pointer:
      return PutNarrowText(sink, spec, arg.AsUInt() == 0 ? kNullText : std::string_view());
    default:
      return PutNarrowText(sink, spec, std::string_view());
  }
}

// The surrogates D800 to DFFF are code points but no characters of their own.
bool IsUnicodeScalar(std::int64_t c) { return c >= 0 && c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF); }

// A wide character is a code point; a narrow one is a byte of UTF-8 text (the low 8 bits,
// as C converts it), and a byte above 0x7F alone is no character. Either way an invalid
// value prints U+FFFD.
template <class Ch>
void PutChar(Sink<Ch>& sink, const Spec& spec, const FormatArg& arg, bool wide) {
  const auto kind = arg.kind();
  // A text or a missing argument has no character value; it prints as empty text, which still
  // fills the width.
  if (kind == FormatArg::Kind::None || kind == FormatArg::Kind::Wide || kind == FormatArg::Kind::Narrow) {
    return PutNarrowText(sink, spec, std::string_view());
  }
  std::int64_t c = arg.AsInt();
  if (!wide) c &= 0xFF;
  if (!IsUnicodeScalar(c) || (!wide && c >= 0x80)) c = kReplacementChar;
  const wchar_t wc = static_cast<wchar_t>(c);
  PutWideText(sink, spec, std::wstring_view(&wc, 1));
}

// ---- integers ----

template <class Ch>
void PutInteger(Sink<Ch>& sink, const Spec& spec, std::uint64_t magnitude, bool negative, bool isSigned) {
  unsigned base = 10;
  bool upper = false;
  if (spec.conv == 'o') base = 8;
  if (spec.conv == 'x') base = 16;
  if (spec.conv == 'X' || spec.conv == 'p') base = 16, upper = true;
  const char* digitSet = upper ? "0123456789ABCDEF" : "0123456789abcdef";

  // 24 places are enough: 64 bits take at most 22 octal digits.
  char digits[24];  // least significant first
  std::size_t nd = 0;
  // Zero yields no digits at all. The default precision of 1 below then supplies its single "0",
  // while an explicit precision of 0 prints nothing for it.
  for (std::uint64_t m = magnitude; m != 0; m /= base) digits[nd++] = digitSet[m % base];

  const std::size_t precision = spec.precision < 0 ? 1 : static_cast<std::size_t>(spec.precision);
  std::size_t zeros = precision > nd ? precision - nd : 0;
  // "%#o" of 8 has the digits "10" and gets one zero, giving "010". Zeros already added by the
  // precision serve the same end.
  if (spec.conv == 'o' && spec.alt && zeros == 0) zeros = 1;  // '#' makes the first octal digit a 0

  // Two places suffice: signed conversions are decimal, so a sign and a hex prefix never come
  // together.
  char prefix[2];
  std::size_t np = 0;
  if (isSigned) {
    if (negative) prefix[np++] = '-';
    else if (spec.plus) prefix[np++] = '+';
    else if (spec.space) prefix[np++] = ' ';
  }
  if (spec.alt && base == 16 && magnitude != 0) {
    prefix[np++] = '0';
    prefix[np++] = upper ? 'X' : 'x';
  }

  std::size_t length = np + zeros + nd;
  const auto width = static_cast<std::size_t>(spec.width);
  // The flag '0' counts only without '-' and without a precision. "%06d" of -42 has length 3, so
  // three zeros go in after the sign: "-00042".
  if (spec.zero && !spec.left && spec.precision < 0 && width > length) {
    zeros += width - length;
    length = width;
  }
  PadBefore(sink, spec, length, false);
  sink.AppendAscii(std::string_view(prefix, np));
  sink.Fill(Ch('0'), zeros);
  while (nd > 0) sink.Put(static_cast<Ch>(digits[--nd]));
  PadAfter(sink, spec, length);
}

template <class Ch>
void PutIntegerArg(Sink<Ch>& sink, const Spec& spec, const FormatArg& arg) {
  const int bits = spec.intBits;
  std::uint64_t raw = arg.AsUInt();
  // 64 bits skip the mask, as shifting a 64-bit value by 64 is undefined.
  if (bits < 64) raw &= (std::uint64_t{1} << bits) - 1;
  if (spec.conv == 'd' || spec.conv == 'i') {
    // Moves the top bit of the chosen size into the sign bit and back. "%hhd" of 200 keeps 0xC8,
    // which becomes -56.
    const auto value = static_cast<std::int64_t>(raw << (64 - bits)) >> (64 - bits);  // sign-extended
    const bool negative = value < 0;
    // Negated as unsigned, because the smallest 64-bit value has no positive counterpart in the
    // signed type; its magnitude comes out as 2^63.
    const std::uint64_t magnitude = negative ? std::uint64_t{0} - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    PutInteger(sink, spec, magnitude, negative, true);
  } else {
    PutInteger(sink, spec, raw, false, false);
  }
}

// %p prints the address as Windows does: all 16 hex digits, upper case.
template <class Ch>
void PutPointer(Sink<Ch>& sink, Spec spec, const FormatArg& arg) {
  std::uint64_t address = arg.AsUInt();
  // A text argument gives the address of its characters, for which AsUInt would return 0.
  if (arg.kind() == FormatArg::Kind::Wide) address = reinterpret_cast<std::uintptr_t>(arg.WideData());
  if (arg.kind() == FormatArg::Kind::Narrow) address = reinterpret_cast<std::uintptr_t>(arg.NarrowData());
  // The digits are filled up through the precision, so a null pointer prints 16 zeros, and a
  // larger width adds blanks.
  spec.precision = 2 * static_cast<int>(sizeof(void*));
  spec.zero = false;
  PutInteger(sink, spec, address, false, false);
}

// ---- floating point ----

// Shortest printf-exact conversions of the C locale, whatever the process locale is.
std::to_chars_result ToChars(char* first, char* last, double a, char conv, int precision) {
  switch (conv) {
    case 'f': return std::to_chars(first, last, a, std::chars_format::fixed, precision);
    case 'e': return std::to_chars(first, last, a, std::chars_format::scientific, precision);
    case 'g': return std::to_chars(first, last, a, std::chars_format::general, precision);
    default:
      // Only 'a' gets here with a negative precision, which means as many hex digits as the exact
      // value needs; PutDouble sets 6 for the others.
      return precision < 0 ? std::to_chars(first, last, a, std::chars_format::hex)
                           : std::to_chars(first, last, a, std::chars_format::hex, precision);
  }
}

// '#' keeps the decimal point even without digits after it (before the exponent).
std::size_t EnsurePoint(char* body, std::size_t n, char exponentMark) {
  // The buffer needs one spare byte after n, which PutDouble keeps back. "1e+05" becomes "1.e+05";
  // without an exponent the point goes to the end, so "3" becomes "3.".
  if (std::memchr(body, '.', n)) return n;
  char* e = static_cast<char*>(std::memchr(body, exponentMark, n));
  const std::size_t at = e ? static_cast<std::size_t>(e - body) : n;
  std::memmove(body + at + 1, body + at, n - at);
  body[at] = '.';
  return n + 1;
}

// %#g: the style of %g but with trailing zeros kept.
std::size_t AlternateGeneral(char* first, char* last, double a, int precision) {
  const int p = precision == 0 ? 1 : precision;
  // The exponent is taken from the rounded scientific form, not from the value. With precision 6,
  // 999999.9 rounds to "1.00000e+06", so exponent 6 keeps the scientific style.
  const auto sci = std::to_chars(first, last, a, std::chars_format::scientific, p - 1);
  const char* e = static_cast<const char*>(std::memchr(first, 'e', static_cast<std::size_t>(sci.ptr - first)));
  int exponent = 0;
  // from_chars accepts '-' but no '+', so the plus sign is stepped over.
  std::from_chars(e + (e[1] == '+' ? 2 : 1), sci.ptr, exponent);
  std::size_t n = static_cast<std::size_t>(sci.ptr - first);
  if (exponent < p && exponent >= -4) {
    // Overwrites the scientific text in the same buffer. 100000 with precision 6 has exponent 5,
    // so no decimals are left: "100000", to which EnsurePoint adds the point.
    n = static_cast<std::size_t>(std::to_chars(first, last, a, std::chars_format::fixed, p - 1 - exponent).ptr - first);
  }
  return EnsurePoint(first, n, 'e');
}

template <class Ch>
void PutDouble(Sink<Ch>& sink, const Spec& spec, double v) {
  const char conv = static_cast<char>(spec.conv | 0x20);  // lower case
  const bool upper = spec.conv != conv;
  const bool finite = std::isfinite(v);

  char sign[3];
  std::size_t ns = 0;
  if (std::signbit(v) && !std::isnan(v)) sign[ns++] = '-';  // a NaN prints without sign
  else if (spec.plus) sign[ns++] = '+';
  else if (spec.space) sign[ns++] = ' ';
  // to_chars writes hex digits without "0x", so the prefix travels with the sign. That also puts
  // padding zeros after it.
  if (conv == 'a' && finite) {
    sign[ns++] = '0';
    sign[ns++] = 'x';
  }

  const double a = std::fabs(v);
  int precision = spec.precision;
  if (precision < 0 && conv != 'a') precision = 6;

  // Fixed notation of 1e308 has 309 digits before the point.
  char stackBody[400];
  std::string heapBody;
  char* body = stackBody;
  // The 340 covers the longest integer part, the point and an exponent; the decimals come on top.
  // Up to precision 60 the stack buffer is enough, from 61 on the string is used.
  const std::size_t need = 340 + static_cast<std::size_t>(std::max(precision, 0));
  if (need > sizeof(stackBody)) {
    heapBody.resize(need);
    body = heapBody.data();
  }

  std::size_t n = 0;
  if (!finite) {
    std::memcpy(body, std::isnan(v) ? "nan" : "inf", 3);
    n = 3;
  } else if (conv == 'g' && spec.alt) {
    n = AlternateGeneral(body, body + need - 1, a, precision);
  } else {
    // The last byte is withheld from the conversion, so that EnsurePoint always has room for its
    // point.
    n = static_cast<std::size_t>(ToChars(body, body + need - 1, a, conv, precision).ptr - body);
    if (spec.alt && conv != 'g') n = EnsurePoint(body, n, conv == 'a' ? 'p' : 'e');
  }
  if (upper) {
    // Covers the exponent mark, hex digits and "nan" or "inf" alike; the 'x' of the prefix sits in
    // sign and is raised separately.
    for (std::size_t i = 0; i < n; ++i)
      if (body[i] >= 'a' && body[i] <= 'z') body[i] = static_cast<char>(body[i] - 0x20);
    if (ns > 0 && sign[ns - 1] == 'x') sign[ns - 1] = 'X';
  }

  std::size_t length = ns + n;
  std::size_t zeros = 0;
  const auto width = static_cast<std::size_t>(spec.width);
  // Infinities and NaN are padded with blanks even under '0'. "%08.2f" of -3.14159 has length 5,
  // so three zeros follow the sign: "-0003.14".
  if (spec.zero && !spec.left && finite && width > length) {
    zeros = width - length;
    length = width;
  }
  PadBefore(sink, spec, length, false);
  sink.AppendAscii(std::string_view(sign, ns));
  sink.Fill(Ch('0'), zeros);
  sink.AppendAscii(std::string_view(body, n));
  PadAfter(sink, spec, length);
}

// ---- the format ----

int ClampField(std::int64_t v) { return static_cast<int>(std::min<std::int64_t>(v, kMaxField)); }

// '*' takes an int argument, 32 bits as on Windows.
int StarValue(const FormatArg& arg) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(arg.AsUInt())); }

template <class Ch>
int ReadNumber(const Ch*& p) {
  std::int64_t v = 0;
  while (*p >= Ch('0') && *p <= Ch('9')) {
    // Capped at every digit, so a long run of digits cannot overflow and is still consumed to its
    // end. Without digits the result is 0, which makes a lone '.' mean precision 0.
    v = std::min<std::int64_t>(v * 10 + (*p - Ch('0')), kMaxField);
    ++p;
  }
  return static_cast<int>(v);
}

template <class Ch>
void ReadSize(const Ch*& p, Spec& spec) {
  // Several size prefixes in a row are accepted, and a later one overrides what it sets. The
  // look-ahead stops at the terminator, because each further character is read only after the one
  // before it matched.
  for (;;) {
    if (*p == Ch('h')) {
      const bool twice = p[1] == Ch('h');
      spec.intBits = twice ? 8 : 16;
      spec.charSize = CharSize::Narrow;
      p += twice ? 2 : 1;
    } else if (*p == Ch('l')) {
      const bool twice = p[1] == Ch('l');
      spec.intBits = twice ? 64 : 32;  // long is 32 bits on Windows
      // "ll" speaks of integers only and leaves the character size alone.
      if (!twice) spec.charSize = CharSize::Wide;
      p += twice ? 2 : 1;
    } else if (*p == Ch('w')) {
      spec.charSize = CharSize::Wide;
      ++p;
    } else if (*p == Ch('I')) {
      if (p[1] == Ch('6') && p[2] == Ch('4')) spec.intBits = 64, p += 3;
      else if (p[1] == Ch('3') && p[2] == Ch('2')) spec.intBits = 32, p += 3;
      else spec.intBits = 64, ++p;  // pointer-sized
    } else if (*p == Ch('L') || *p == Ch('z') || *p == Ch('j') || *p == Ch('t')) {
      spec.intBits = 64;
      ++p;
    } else {
      return;
    }
  }
}

// Reads flags, width, precision and size after the '%'; '*' takes its argument.
template <class Ch, class Take>
void ReadSpec(const Ch*& p, Spec& spec, Take&& take) {
  // Flags come in any order and may repeat. A leading 0 is taken here, so "%08d" reads as flag '0'
  // and width 8.
  for (;; ++p) {
    if (*p == Ch('-')) spec.left = true;
    else if (*p == Ch('+')) spec.plus = true;
    else if (*p == Ch(' ')) spec.space = true;
    else if (*p == Ch('#')) spec.alt = true;
    else if (*p == Ch('0')) spec.zero = true;
    else break;
  }
  if (*p == Ch('*')) {
    ++p;
    // Held in 64 bits, so that negating the smallest 32-bit value does not overflow.
    const std::int64_t w = StarValue(take());
    if (w < 0) spec.left = true;
    spec.width = ClampField(w < 0 ? -w : w);
  } else {
    spec.width = ReadNumber(p);
  }
  if (*p == Ch('.')) {
    ++p;
    if (*p == Ch('*')) {
      ++p;
      const int v = StarValue(take());
      // A negative precision from '*' counts as none given, unlike a negative width, which means
      // left alignment.
      spec.precision = v < 0 ? -1 : ClampField(v);
    } else {
      spec.precision = ReadNumber(p);
    }
  }
  ReadSize(p, spec);
}

template <class Ch>
void FormatInto(Sink<Ch>& sink, const Ch* format, const FormatArg* args, std::size_t count) {
  constexpr bool kWideFormat = std::is_same_v<Ch, wchar_t>;
  const FormatArg none{};
  std::size_t next = 0;
  // Arguments are used strictly in order: a '*' width first, then a '*' precision, then the value.
  // Once they run out, each further request gets the empty argument instead of reading past the
  // array.
  auto take = [&]() -> const FormatArg& { return next < count ? args[next++] : none; };

  const Ch* p = format;
  while (*p) {
    const Ch* run = p;
    while (*p && *p != Ch('%')) ++p;
    sink.Append(run, static_cast<std::size_t>(p - run));
    if (!*p) break;

    const Ch* start = p++;
    Spec spec;
    ReadSpec(p, spec, take);
    const Ch c = *p;
    if (c == Ch(0)) {  // a format that ends inside a conversion keeps its tail
      sink.Append(start, static_cast<std::size_t>(p - start));
      break;
    }
    ++p;
    // A character beyond ASCII becomes 0, so that narrowing it cannot turn it into a valid
    // conversion letter; it ends in the default case.
    spec.conv = (static_cast<std::uint32_t>(c) < 0x80) ? static_cast<char>(c) : '\0';
    switch (spec.conv) {
      case 'd': case 'i': case 'u': case 'o': case 'x': case 'X':
        PutIntegerArg(sink, spec, take());
        break;
      case 'e': case 'E': case 'f': case 'F': case 'g': case 'G': case 'a': case 'A':
        PutDouble(sink, spec, take().AsDouble());
        break;
      // Both letters act alike and size prefixes do not matter, since the argument itself knows
      // whether it is narrow or wide.
      case 's': case 'S':
        PutText(sink, spec, take());
        break;
      case 'c': case 'C': {
        // In a wide format %c is wide and %C narrow; in a narrow one the other way round.
        bool wide = (spec.conv == 'c') == kWideFormat;
        // A size prefix overrides the letter: "%hc" is narrow and "%lc" wide in either kind of
        // format.
        if (spec.charSize != CharSize::Default) wide = spec.charSize == CharSize::Wide;
        PutChar(sink, spec, take(), wide);
        break;
      }
      case 'p':
        PutPointer(sink, spec, take());
        break;
      // Takes no argument, and any width or flags before the second '%' are dropped.
      case '%':
        sink.Put(Ch('%'));
        break;
      default:  // unknown or unsupported (%n): copied as it stands
        sink.Append(start, static_cast<std::size_t>(p - start));
        break;
    }
  }
}

// Compared as integers, since ordering pointers into unrelated objects with '<' is unspecified.
// The end is exclusive.
bool Within(const void* p, const void* begin, const void* end) {
  const auto a = reinterpret_cast<std::uintptr_t>(p);
  return a >= reinterpret_cast<std::uintptr_t>(begin) && a < reinterpret_cast<std::uintptr_t>(end);
}

template <class Ch>
void FormatAppend(std::basic_string<Ch>& out, const Ch* format, const FormatArg* args, std::size_t count) {
  if (!format) return;
  const void* begin = out.data();
  // The whole capacity and the terminator count as the string's storage, not just its current
  // length.
  const void* end = out.data() + out.capacity() + 1;
  // Appending may overwrite or reallocate the storage that such an input points into. The text is
  // therefore built in a fresh string first; that one holds none of the inputs, so the recursion
  // goes one level deep.
  if (FormatInputsOverlap(format, args, count, begin, end)) {
    std::basic_string<Ch> text;
    FormatAppend(text, format, args, count);
    out += text;
    return;
  }
  Sink<Ch> sink(out);
  FormatInto(sink, format, args, count);
  sink.Flush();
}

}  // namespace

bool FormatInputsOverlap(const void* format, const FormatArg* args, std::size_t count, const void* begin,
                         const void* end) {
  if (format && Within(format, begin, end)) return true;
  for (std::size_t i = 0; i < count; ++i) {
    // Only text arguments point to memory that formatting reads; a pointer argument is printed as
    // a number or tested for null.
    const void* text = args[i].kind() == FormatArg::Kind::Wide     ? static_cast<const void*>(args[i].WideData())
                       : args[i].kind() == FormatArg::Kind::Narrow ? static_cast<const void*>(args[i].NarrowData())
                                                                   : nullptr;
    if (text && Within(text, begin, end)) return true;
  }
  return false;
}

void FormatWideAppend(std::wstring& out, const wchar_t* format, const FormatArg* args, std::size_t count) {
  FormatAppend(out, format, args, count);
}

void FormatNarrowAppend(std::string& out, const char* format, const FormatArg* args, std::size_t count) {
  FormatAppend(out, format, args, count);
}

}  // namespace pm
