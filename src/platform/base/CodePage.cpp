/*
 * Converts between narrow and wide text by a table, the UTF-8 codec or iconv, chosen once CP_ACP
 * has been resolved. Decoding with a table indexes it by byte; encoding searches a copy sorted by
 * character. The iconv loops build their output in a local string and hand it over only on
 * success, which is how a failed call leaves the caller's string alone. Tables are constant and
 * converters belong to one thread, so no lock is needed.
 */
#include "platform/base/CodePage.h"

#include <iconv.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <vector>

#include "platform/base/LastError.h"
#include "platform/base/TextCodec.h"

namespace pm {
namespace {

// Characters of the bytes 0x80..0xFF; the bytes below are ASCII in every table.
// Bytes that Windows leaves undefined hold their own value (0x81 -> U+0081).
using HighTable = std::array<char16_t, 128>;

constexpr HighTable kCp1250 = {
    0x20AC, 0x0081, 0x201A, 0x0083, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0x0088, 0x2030, 0x0160, 0x2039, 0x015A, 0x0164, 0x017D, 0x0179,  // 88
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0x0098, 0x2122, 0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A,  // 98
    0x00A0, 0x02C7, 0x02D8, 0x0141, 0x00A4, 0x0104, 0x00A6, 0x00A7,  // A0
    0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B,  // A8
    0x00B0, 0x00B1, 0x02DB, 0x0142, 0x00B4, 0x00B5, 0x00B6, 0x00B7,  // B0
    0x00B8, 0x0105, 0x015F, 0x00BB, 0x013D, 0x02DD, 0x013E, 0x017C,  // B8
    0x0154, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7,  // C0
    0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E,  // C8
    0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7,  // D0
    0x0158, 0x016E, 0x00DA, 0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF,  // D8
    0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7,  // E0
    0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F,  // E8
    0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4, 0x0151, 0x00F6, 0x00F7,  // F0
    0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9,  // F8
};

constexpr HighTable kCp1251 = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,  // 88
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,  // 98
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,  // A0
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,  // A8
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,  // B0
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,  // B8
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,  // C0
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F,  // C8
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,  // D0
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,  // D8
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,  // E0
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,  // E8
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,  // F0
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,  // F8
};

constexpr HighTable kCp1252 = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98
    0x00A0, 0x00A1, 0x00A2, 0x00A3, 0x00A4, 0x00A5, 0x00A6, 0x00A7,  // A0
    0x00A8, 0x00A9, 0x00AA, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x00AF,  // A8
    0x00B0, 0x00B1, 0x00B2, 0x00B3, 0x00B4, 0x00B5, 0x00B6, 0x00B7,  // B0
    0x00B8, 0x00B9, 0x00BA, 0x00BB, 0x00BC, 0x00BD, 0x00BE, 0x00BF,  // B8
    0x00C0, 0x00C1, 0x00C2, 0x00C3, 0x00C4, 0x00C5, 0x00C6, 0x00C7,  // C0
    0x00C8, 0x00C9, 0x00CA, 0x00CB, 0x00CC, 0x00CD, 0x00CE, 0x00CF,  // C8
    0x00D0, 0x00D1, 0x00D2, 0x00D3, 0x00D4, 0x00D5, 0x00D6, 0x00D7,  // D0
    0x00D8, 0x00D9, 0x00DA, 0x00DB, 0x00DC, 0x00DD, 0x00DE, 0x00DF,  // D8
    0x00E0, 0x00E1, 0x00E2, 0x00E3, 0x00E4, 0x00E5, 0x00E6, 0x00E7,  // E0
    0x00E8, 0x00E9, 0x00EA, 0x00EB, 0x00EC, 0x00ED, 0x00EE, 0x00EF,  // E8
    0x00F0, 0x00F1, 0x00F2, 0x00F3, 0x00F4, 0x00F5, 0x00F6, 0x00F7,  // F0
    0x00F8, 0x00F9, 0x00FA, 0x00FB, 0x00FC, 0x00FD, 0x00FE, 0x00FF,  // F8
};

// The same tables sorted by character, for the way back.
struct ReverseEntry {
  char16_t ch;
  unsigned char byte;
};
using ReverseTable = std::array<ReverseEntry, 128>;

// Runs at compile time. Entry i pairs high[i] with byte 0x80 + i, so in 1252 U+20AC goes with 0x80
// and U+0192 with 0x83. The sort by character is what allows the binary search in
// EncodeSingleByte.
constexpr ReverseTable MakeReverse(const HighTable& high) {
  ReverseTable r{};
  for (std::size_t i = 0; i < high.size(); ++i) r[i] = {high[i], static_cast<unsigned char>(0x80 + i)};
  std::sort(r.begin(), r.end(), [](const ReverseEntry& a, const ReverseEntry& b) { return a.ch < b.ch; });
  return r;
}

constexpr ReverseTable kCp1250Reverse = MakeReverse(kCp1250);
constexpr ReverseTable kCp1251Reverse = MakeReverse(kCp1251);
constexpr ReverseTable kCp1252Reverse = MakeReverse(kCp1252);

struct SingleBytePage {
  const HighTable& high;
  const ReverseTable& reverse;
};

// The entries are static, so the pointer stays valid for the whole run. Null only means that the
// page has no table; DecodeCodePage and EncodeCodePage then go on to UTF-8 or iconv. CP_ACP
// matches no case and must be resolved before.
const SingleBytePage* FindSingleBytePage(UINT codePage) {
  static constexpr SingleBytePage k1250{kCp1250, kCp1250Reverse};
  static constexpr SingleBytePage k1251{kCp1251, kCp1251Reverse};
  static constexpr SingleBytePage k1252{kCp1252, kCp1252Reverse};
  switch (codePage) {
    case 1250: return &k1250;
    case 1251: return &k1251;
    case 1252: return &k1252;
    default: return nullptr;
  }
}

std::wstring DecodeSingleByte(const SingleBytePage& page, std::string_view bytes) {
  std::wstring out(bytes.size(), L'\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    // Plain char may be signed: byte 0x80 would then be -128, pass the test for ASCII and become a
    // wrong character.
    const auto b = static_cast<unsigned char>(bytes[i]);
    out[i] = b < 0x80 ? static_cast<wchar_t>(b) : static_cast<wchar_t>(page.high[b - 0x80]);
  }
  return out;
}

// Clears exact but never sets it, so the caller has to start with true. Each wide character gives
// one byte, whether the page holds it or not.
std::string EncodeSingleByte(const SingleBytePage& page, std::wstring_view text, bool& exact) {
  std::string out(text.size(), '\0');
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Compared at full width: cut to 16 bits, U+10041 would pass for the letter A.
    const auto c = static_cast<char32_t>(text[i]);
    if (c < 0x80) {
      out[i] = static_cast<char>(c);
      continue;
    }
    // Finds the first entry not below c, which need not be c itself, hence the second test. In
    // 1252, U+20AC finds byte 0x80, while U+0100 stops at U+0152 and becomes '?'.
    const auto it = std::lower_bound(page.reverse.begin(), page.reverse.end(), c,
                                     [](const ReverseEntry& e, char32_t v) { return e.ch < v; });
    if (it != page.reverse.end() && it->ch == c) {
      out[i] = static_cast<char>(it->byte);
    } else {
      out[i] = '?';
      exact = false;
    }
  }
  return out;
}

// ---- iconv for every other page ----

const iconv_t kNoConverter = reinterpret_cast<iconv_t>(static_cast<std::intptr_t>(-1));
constexpr std::size_t kIconvError = static_cast<std::size_t>(-1);

// Converters of one thread, opened on first use and reset before each conversion.
// Pages iconv does not know are remembered too, so that they are not looked up again.
class IconvCache {
 public:
  IconvCache() = default;
  IconvCache(const IconvCache&) = delete;
  IconvCache& operator=(const IconvCache&) = delete;
  ~IconvCache() { Clear(); }

  // The two directions of a page are separate entries, because a converter works one way only. The
  // cache keeps ownership: a returned converter is good only until a later call empties the cache,
  // so callers ask anew for each conversion.
  iconv_t Get(UINT codePage, bool toWide) {
    for (const auto& e : entries_)
      if (e.codePage == codePage && e.toWide == toWide) return e.cd;
    // The 17th combination of page and direction empties the whole cache and becomes its first
    // entry, which bounds the open converters without tracking their use.
    if (entries_.size() >= kMaxEntries) Clear();
    const std::string name = "CP" + std::to_string(codePage);
    const iconv_t cd = toWide ? iconv_open("WCHAR_T", name.c_str()) : iconv_open(name.c_str(), "WCHAR_T");
    entries_.push_back({codePage, toWide, cd});
    return cd;
  }

 private:
  static constexpr std::size_t kMaxEntries = 16;
  struct Entry {
    UINT codePage;
    bool toWide;
    iconv_t cd;
  };
  void Clear() {
    for (const auto& e : entries_)
      if (e.cd != kNoConverter) iconv_close(e.cd);
    entries_.clear();
  }
  std::vector<Entry> entries_;
};

// A converter carries state between calls, so two threads must not use one at the same time;
// thread_local gives each its own cache, closed when the thread ends.
iconv_t IconvFor(UINT codePage, bool toWide) {
  thread_local IconvCache cache;
  return cache.Get(codePage, toWide);
}

// iconv's interface takes non-const input pointers; it never writes through them.
char* IconvInput(const void* p) { return const_cast<char*>(static_cast<const char*>(p)); }

// Loops until the input is used up and a last flush succeeds. result is set only then, but exact
// may already be false on failure, so DecodeCodePage passes a local flag.
bool IconvDecode(iconv_t cd, std::string_view bytes, std::wstring& result, bool& exact) {
  // An earlier text may have left the converter inside a shift state, which would change the
  // meaning of the first bytes.
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  // A first guess of one character for each byte. The extra 4 keep the size above zero, so that
  // doubling it works for empty input too.
  std::wstring out(bytes.size() + 4, L'\0');
  std::size_t produced = 0;
  char* in = IconvInput(bytes.data());
  std::size_t inLeft = bytes.size();
  auto put = [&](wchar_t c) {
    if (produced == out.size()) out.resize(out.size() * 2);
    out[produced++] = c;
  };
  for (;;) {
    char* outStart = reinterpret_cast<char*>(out.data() + produced);
    char* outPos = outStart;
    std::size_t outLeft = (out.size() - produced) * sizeof(wchar_t);
    // With no input left, iconv is called without it to write out what it still holds. Empty input
    // comes here at once and gives an empty string.
    const bool flushing = inLeft == 0;
    const std::size_t r = flushing ? iconv(cd, nullptr, nullptr, &outPos, &outLeft)
                                   : iconv(cd, &in, &inLeft, &outPos, &outLeft);
    const int err = errno;
    // iconv moves outPos even when it stops with an error, so its output is counted before the
    // error is handled.
    produced += static_cast<std::size_t>(outPos - outStart) / sizeof(wchar_t);
    if (r != kIconvError) {
      if (flushing) break;
      continue;
    }
    // in and inLeft already stand behind the converted part, so after growing the loop goes on
    // from there.
    if (err == E2BIG) {
      out.resize(out.size() * 2);
    } else if (err == EILSEQ) {  // a byte that starts no valid sequence: replace it, go on after it
      put(kReplacementChar);
      exact = false;
      ++in;
      --inLeft;
    } else if (err == EINVAL) {  // a sequence cut by the end of the input
      put(kReplacementChar);
      exact = false;
      inLeft = 0;
    } else {
      return false;
    }
  }
  out.resize(produced);
  result = std::move(out);
  return true;
}

bool IconvEncode(iconv_t cd, std::wstring_view text, std::string& result, bool& exact) {
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  // Two bytes for each character suit double-byte pages: 3 characters start with 22 bytes. Longer
  // output runs into E2BIG and doubles the buffer.
  std::string out(text.size() * 2 + 16, '\0');
  std::size_t produced = 0;
  char* in = IconvInput(text.data());
  std::size_t inLeft = text.size() * sizeof(wchar_t);
  static const wchar_t kDefaultChar = L'?';
  for (;;) {
    char* outStart = out.data() + produced;
    char* outPos = outStart;
    std::size_t outLeft = out.size() - produced;
    const bool flushing = inLeft == 0;
    const std::size_t r = flushing ? iconv(cd, nullptr, nullptr, &outPos, &outLeft)
                                   : iconv(cd, &in, &inLeft, &outPos, &outLeft);
    const int err = errno;
    produced += static_cast<std::size_t>(outPos - outStart);
    if (r != kIconvError) {
      if (flushing) break;
      continue;
    }
    if (err == E2BIG) {
      out.resize(out.size() * 2);
    } else if (err == EILSEQ || err == EINVAL) {
      // The page cannot hold this character: the default character takes its place,
      // converted by the same converter so that a shift state stays right.
      exact = false;
      // Makes room for the '?' and a possible shift sequence, because the call below treats every
      // error, E2BIG included, as final.
      if (out.size() - produced < 16) out.resize(out.size() * 2);
      char* q = IconvInput(&kDefaultChar);
      std::size_t qLeft = sizeof kDefaultChar;
      outStart = out.data() + produced;
      outPos = outStart;
      outLeft = out.size() - produced;
      if (iconv(cd, &q, &qLeft, &outPos, &outLeft) == kIconvError) return false;
      produced += static_cast<std::size_t>(outPos - outStart);
      in += sizeof(wchar_t);
      inLeft -= std::min(inLeft, sizeof(wchar_t));
    } else {
      return false;
    }
  }
  out.resize(produced);
  result = std::move(out);
  return true;
}

bool Unknown() {
  SetLastError(ERROR_INVALID_PARAMETER);
  return false;
}

UINT Resolve(UINT codePage) { return codePage == CP_ACP ? kAnsiCodePage : codePage; }

}  // namespace

// exact is written only on success. A page without a converter and a converter that stops with an
// unexpected error are reported alike.
bool DecodeCodePage(UINT codePage, std::string_view bytes, std::wstring& out, bool* exact) {
  codePage = Resolve(codePage);
  bool allDecoded = true;
  if (const SingleBytePage* page = FindSingleBytePage(codePage)) {
    out = DecodeSingleByte(*page, bytes);
  } else if (codePage == CP_UTF8) {
    out = Utf8ToWide(bytes, &allDecoded);
  } else {
    const iconv_t cd = IconvFor(codePage, true);
    if (cd == kNoConverter || !IconvDecode(cd, bytes, out, allDecoded)) return Unknown();
  }
  if (exact) *exact = allDecoded;
  return true;
}

bool EncodeCodePage(UINT codePage, std::wstring_view text, std::string& out, bool* exact) {
  codePage = Resolve(codePage);
  bool allEncoded = true;
  if (const SingleBytePage* page = FindSingleBytePage(codePage)) {
    out = EncodeSingleByte(*page, text, allEncoded);
  } else if (codePage == CP_UTF8) {
    out = WideToUtf8(text, &allEncoded);
  } else {
    const iconv_t cd = IconvFor(codePage, false);
    if (cd == kNoConverter || !IconvEncode(cd, text, out, allEncoded)) return Unknown();
  }
  if (exact) *exact = allEncoded;
  return true;
}

// Alternates between copying a valid run and replacing one byte, so every round shortens the
// input. For "caf" followed by 0xE9 in 1252, the run is 3 bytes and 0xE9 becomes U+00E9, written
// as C3 A9. The page is not resolved, so CP_ACP counts as a page without a table.
std::string RepairUtf8(std::string_view bytes, UINT singleBytePage) {
  const SingleBytePage* page = FindSingleBytePage(singleBytePage);
  std::string out;
  while (!bytes.empty()) {
    const std::size_t valid = ValidUtf8Prefix(bytes);
    out.append(bytes.substr(0, valid));
    bytes.remove_prefix(valid);
    if (bytes.empty()) break;
    const auto b = static_cast<unsigned char>(bytes.front());
    // b is at least 0x80 here, because an ASCII byte is valid UTF-8 and would have been part of
    // the run; the index therefore stays within 0..127.
    const wchar_t c = page ? static_cast<wchar_t>(page->high[b - 0x80]) : kReplacementChar;
    out += WideToUtf8(std::wstring_view(&c, 1));
    bytes.remove_prefix(1);
  }
  return out;
}

}  // namespace pm
