#pragma once
// The filter coefficient files: five-section biquad designs per cut-off at 65536 Hz ("LP.txt", "HP.txt",
// "IHP.txt", "IIHP.txt" in the folder "KT9coef" beside the program), and the one reader of their syntax.
//
// Syntax: a line is one read of at most 511 characters; a line whose first character is a line feed, carriage
// return, blank, tab, vertical tab, form feed or NUL is ignored. The other lines form sections of nine: the
// cut-off (atof), five lines of six numbers b0 b1 b2 a0 a1 a2, a free line, the input gain and the output gain.
// A number starts at a digit, "+" or "-" and runs over digits, signs and points.

#include <string>

inline constexpr wchar_t kLowPassCoefFile[] = L"LP.txt";
inline constexpr wchar_t kHighPassCoefFile[] = L"HP.txt";
inline constexpr wchar_t kSingleIntegrationCoefFile[] = L"IHP.txt";
inline constexpr wchar_t kDoubleIntegrationCoefFile[] = L"IIHP.txt";
inline constexpr int kBiquadSections = 5;
inline constexpr int kBiquadCoefCount = 6 * kBiquadSections;

struct BiquadCoefs {
  float frequency = 0.0f;  // the cut-off of the section taken
  double inputGain = 1.0;
  double outputGain = 1.0;
  double coefficients[kBiquadCoefCount] = {};
};

enum class CoefReadResult {
  kOk,
  kCannotOpen,  // the last error tells why
  kFormat,      // the section chosen is cut short or a line of it holds fewer than six numbers
  kNoSection,   // nothing fits (a frequency above all, without allowLast) or no complete section
};

// Picks the section for frequency f: an equal one; else, f lying between two sections, the nearer (a tie to
// the higher); below the first the first; above the last the last when allowLast.
CoefReadResult ReadCoefSection(const std::wstring& path, float f, bool allowLast, BiquadCoefs& out);

// The folder of the files: "KT9coef" beside the running program unless set (tests set their own).
void SetFilterCoefFolder(const std::wstring& folder);
std::wstring GetFilterCoefPath(const wchar_t* fileName);
