#pragma once
// Checks on laid-out tick labels: their texts in order, whether any two overlap (their
// extents along the axis intersect by more than a touch), and whether a label of a
// logarithmic axis is written as the axes write a value of its size.

#include <cmath>
#include <cwchar>
#include <string>
#include <vector>

#include "graphs/axes/AxeLabels.h"

namespace pm::test {

inline std::vector<std::wstring> LabelTexts(const AxeLabels& labels) {
  std::vector<std::wstring> texts;
  for (const auto& l : labels.GetLabels()) texts.emplace_back(l.text.GetString());
  return texts;
}

inline bool Overlaps(const AxeLabels& labels, const AxeTextMeasure& measure) {
  const auto& list = labels.GetLabels();
  for (size_t i = 0; i < list.size(); ++i) {
    for (size_t j = i + 1; j < list.size(); ++j) {
      const int ai = list[i].pos, bi = ai + labels.ExtentOf(list[i], measure);
      const int aj = list[j].pos, bj = aj + labels.ExtentOf(list[j], measure);
      if (ai < bj && aj < bi) return true;
    }
  }
  return false;
}

// What is wrong with the text of a logarithmic axis's label, empty when nothing is: fixed
// point from 0.001 to 1e8 with no trailing zeros, otherwise one digit before the point of
// the mantissa and a signed two-digit exponent ("5e-04", never "500e-06"). value is the
// number the text reads.
inline std::wstring LogTextProblem(const std::wstring& text, double& value) {
  wchar_t* end = nullptr;
  value = std::wcstod(text.c_str(), &end);
  if (text.empty() || *end != L'\0') return L"not a number";
  const double a = std::fabs(value);
  const std::size_t e = text.find(L'e');
  if (e == std::wstring::npos) {
    if (a != 0.0 && (a < 0.001 || a > 1.005e8)) return L"fixed point outside 0.001 .. 1e8";
    if (text.find(L'.') != std::wstring::npos && (text.back() == L'0' || text.back() == L'.'))
      return L"trailing zeros";
    return L"";
  }
  const double mantissa = std::fabs(std::wcstod(text.substr(0, e).c_str(), nullptr));
  if (mantissa < 1.0 || mantissa >= 10.0) return L"mantissa outside 1 .. 10";
  const std::wstring exponent = text.substr(e + 1);
  if (exponent.size() != 3 || (exponent[0] != L'+' && exponent[0] != L'-')) return L"exponent text";
  if (a >= 0.001 && a <= 1e8) return L"exponent form inside 0.001 .. 1e8";
  return L"";
}

}  // namespace pm::test
