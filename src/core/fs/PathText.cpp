/*
 * Cuts and joins path texts by finding positions in the wide string inside a CString and slicing
 * the CString there. The name start and the name's last dot each come from one helper, so the
 * functions agree on where folder text ends. SplitExtension treats leading dots as part of the
 * name, and GetBaseName and ReplaceExtension inherit that rule by calling it. Nothing is kept
 * between calls.
 */
#include "core/fs/PathText.h"

#include <algorithm>
#include <string>

namespace {

constexpr const wchar_t* kSeparators = L"/\\";

std::size_t LastSeparator(const std::wstring& path) { return path.find_last_of(kSeparators); }

std::size_t NameStart(const std::wstring& path) {
  const std::size_t sep = LastSeparator(path);
  return sep == std::wstring::npos ? 0 : sep + 1;
}

// The last dot of the name part; a dot in a folder name is never an extension.
std::size_t ExtensionDot(const std::wstring& path) {
  // The search runs over the whole path, so the hit must be checked against the name start: in
  // "a.b/c" the dot is at 1 and the name starts at 4, which means no extension.
  const std::size_t dot = path.rfind(L'.');
  return dot != std::wstring::npos && dot >= NameStart(path) ? dot : std::wstring::npos;
}

// Callers must rule out npos first, since the cast would turn it into -1.
int ToInt(std::size_t pos) { return static_cast<int>(pos); }

}  // namespace

CString GetFileNamePart(const CString& path) { return path.Mid(ToInt(NameStart(path.str()))); }

CString GetFolderPart(const CString& path) {
  const std::size_t sep = LastSeparator(path.str());
  return sep == std::wstring::npos ? CString() : path.Left(ToInt(sep));
}

std::pair<CString, CString> SplitPathAtLastBackslash(const CString& path) {
  const std::size_t sep = LastSeparator(path.str());
  if (sep == std::wstring::npos) return {CString(), path};
  return {path.Left(ToInt(sep)), path.Mid(ToInt(sep))};
}

CString GetBaseName(const CString& path) { return SplitExtension(GetFileNamePart(path)).first; }

std::pair<CString, CString> SplitExtension(const CString& path) {
  const std::wstring& s = path.str();
  const std::size_t dot = ExtensionDot(s);
  if (dot == std::wstring::npos) return {path, CString()};
  const std::size_t name = NameStart(s);
  // For "..x" the last dot is at 1 and the first other character at 2, so the name stays whole;
  // for "a.txt" it is 0 against 1, and the name is cut.
  const bool onlyDotsBefore = s.find_first_not_of(L'.', name) >= dot;  // ".profile", "..x"
  if (onlyDotsBefore) return {path, CString()};
  return {path.Left(ToInt(dot)), path.Mid(ToInt(dot))};
}

CString GetExtension(const CString& path) {
  const std::size_t dot = ExtensionDot(path.str());
  return dot == std::wstring::npos ? CString() : path.Mid(ToInt(dot));
}

CString RemoveExtension(const CString& path) {
  const std::size_t dot = ExtensionDot(path.str());
  return dot == std::wstring::npos ? path : path.Left(ToInt(dot));
}

// ".profile" with ".bak" gives ".profile.bak", while ChangeExtension with "bak" gives ".bak".
CString ReplaceExtension(const CString& path, const CString& extensionWithDot) {
  return SplitExtension(path).first + extensionWithDot;
}

void ChangeExtensionInPlace(CString& path, const CString& extension) {
  std::wstring& s = path.str();
  const std::size_t dot = ExtensionDot(s);
  if (dot == std::wstring::npos) {
    s += L'.';
  } else {
    // Keeps the dot itself: "a/b.txt" is cut to "a/b." before "bak" follows. An empty extension
    // therefore leaves a trailing dot.
    s.resize(dot + 1);
  }
  s += extension.str();
}

CString ChangeExtension(const CString& path, const CString& extension) {
  CString out(path);
  ChangeExtensionInPlace(out, extension);
  return out;
}

CString JoinPathText(const CString& folder, const CString& name) {
  if (folder.IsEmpty()) return name;
  const wchar_t last = folder.str().back();
  if (last == L'/' || last == L'\\') return folder + name;
  return folder + L'/' + name;
}

bool IsNameInsideFolder(const CString& name) {
  const std::wstring& text = name.str();
  if (text.empty() || text[0] == L'/' || text[0] == L'\\') return false;
  if (text.size() >= 2 && text[1] == L':') return false;
  std::size_t partStart = 0;
  // Runs one step past the end so that the last part is compared too. Only a whole part counts:
  // "a/../b" is refused at the second separator, "a..b" passes.
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i < text.size() && text[i] < 0x20) return false;
    if (i == text.size() || text[i] == L'/' || text[i] == L'\\') {
      if (text.compare(partStart, i - partStart, L"..") == 0) return false;
      partStart = i + 1;
    }
  }
  return true;
}

bool IsPlainName(const std::wstring& name) {
  if (name.empty() || name == L"." || name == L"..") return false;
  return std::none_of(name.begin(), name.end(), [](wchar_t c) { return c == L'/' || c == L'\\' || c < 0x20; });
}

// An empty b causes no double separator: "a" and "" give "a/", whose separator the outer join
// reuses.
CString JoinPathText3(const CString& a, const CString& b, const CString& c) {
  return JoinPathText(JoinPathText(a, b), c);
}

CString TextAfterLast(const CString& text, wchar_t c) {
  const int pos = text.ReverseFind(c);
  return pos < 0 ? text : text.Mid(pos + 1);
}

CString NormalizeSeparators(const CString& path) {
  CString out(path);
  out.Replace(L'\\', L'/');
  return out;
}

CString MakeFileNamePart(const CString& text) {
  const std::wstring& in = text.str();
  std::wstring out;
  out.reserve(in.size());
  for (std::size_t i = 0; i < in.size(); ++i) {
    const wchar_t c = in[i];
    // Dots are consumed in pairs, so "a...b" becomes "a_.b". A dot is copied only when no other
    // follows, hence the result never holds "..".
    if (c == L'.' && i + 1 < in.size() && in[i + 1] == L'.') {
      out += L'_';
      ++i;
    } else if (c == L'/' || c == L'\\' || c < 0x20 || c == 0x7F) {
      out += L'_';
    } else {
      out += c;
    }
  }
  return CString(out);
}
