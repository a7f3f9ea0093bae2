/*
 * Holds the fixed data behind units: one table row per unit id, a table of prefixes and the
 * default unit names, with lookups over them. A factor turns the base unit of a quantity into the
 * row's unit, and the offset is added after it. Lookups by id or prefix index accept numbers out
 * of range and fall back to a neutral answer, while GetPrefixIndex throws for an unknown
 * character. One id indexes both kUnitTable and kUnitNameTexts, and kListOrder names each id once,
 * so a new unit needs an entry in all three.
 */
#include <array>
#include <cstring>
#include <stdexcept>

#include "core/text/TranslatedTexts.h"
#include "datamodel/units/Unit.h"

namespace m7100 {

namespace {

// Rows by id. Columns: symbol, display, quantity, system, factor, offset, d/dt id,
// integral id, dB reference, prefixes offered in lists (' ' the bare unit), old unit code.
constexpr UnitTableEntry kUnitTable[kMaxUnitId + 1] = {
    {"", L"", QuantityUndefined, SystemBoth, 1, 0, 0, 0, 1, nullptr, 0},  // 0: undefined
    {"user", L"user", 1, SystemBoth, 1, 0, 0, 0, 1, nullptr, 0},  // 1
    {"m", L"m", 2, SystemMetric, 1, 0, 5, 0, 1e-12, "n\xB5mcd k", 1},  // 2
    {"in", L"in", 2, SystemImperial, 39.37007874015748, 0, 5, 0, 1, nullptr, 2},  // 3
    {"mil", L"mil", 2, SystemImperial, 39370.07874015748, 0, 5, 0, 1e-07, nullptr, 28},  // 4
    {"m/s", L"m/s", 3, SystemMetric, 1, 0, 7, 2, 1e-09, "m ", 6},  // 5
    {"in/s", L"ips", 3, SystemImperial, 39.37007874015748, 0, 7, 2, 1e-06, nullptr, 7},  // 6
    {"m/s^2", L"m/s²", 4, SystemMetric, 1, 0, 0, 5, 1e-06, nullptr, 11},  // 7
    {"g", L"g", 4, SystemBoth, 0.10197162129779283, 0, 0, 5, 1e-07, nullptr, 24},  // 8
    {"in/s^2", L"ips²", 4, SystemImperial, 39.37007874015748, 0, 0, 5, 1, nullptr, 12},  // 9
    {"\xB0" "C", L"°C", 5, SystemBoth, 1, -273.15, 0, 0, 1, nullptr, 17},  // 10
    {"K", L"K", 5, SystemBoth, 1, 0, 0, 0, 1, nullptr, 16},  // 11
    {"V", L"V", 6, SystemBoth, 1, 0, 0, 0, 1, "m ", 66},  // 12
    {"Hz", L"Hz", 7, SystemBoth, 1, 0, 0, 0, 1, " ", 14},  // 13
    {"RPM", L"RPM", 7, SystemBoth, 60, 0, 0, 0, 1, nullptr, 15},  // 14
    {"RPS", L"RPS", 7, SystemBoth, 1, 0, 0, 0, 1, nullptr, 14},  // 15
    {"ot/s", L"ot/s", 21, SystemBoth, 1, 0, 0, 0, 1, nullptr, 14},  // 16
    {"ot/min", L"ot/min", 21, SystemBoth, 60, 0, 0, 0, 1, nullptr, 15},  // 17
    {"g", L"g", 8, SystemMetric, 1, 0, 0, 0, 1, "mcd Dhk", 20},  // 18
    {"s", L"s", 9, SystemBoth, 1, 0, 0, 0, 1, "n\xB5m ", 22},  // 19
    {"Pa", L"Pa", 10, SystemBoth, 1, 0, 0, 0, 2e-05, " hkM", 40},  // 20
    {"N", L"N", 11, SystemBoth, 1, 0, 0, 0, 1e-06, " k", 33},  // 21
    {"W", L"W", 12, SystemBoth, 1, 0, 0, 0, 1, "m kM", 35},  // 22
    {"A", L"A", 13, SystemBoth, 1, 0, 0, 0, 1, "m k", 65},  // 23
    {"CPM", L"CPM", 7, SystemBoth, 60, 0, 0, 0, 1, nullptr, 15},  // 24
    {"CPS", L"CPS", 7, SystemBoth, 1, 0, 0, 0, 1, nullptr, 14},  // 25
    {"oz", L"oz", 8, SystemImperial, 0.035273961949580414, 0, 0, 0, 1, nullptr, 30},  // 26
    {"\xB0" "F", L"°F", 5, SystemBoth, 1.8, -459.67, 0, 0, 1, nullptr, 18},  // 27
    {"bar", L"bar", 10, SystemBoth, 1e-05, 0, 0, 0, 2, "m k", 42},  // 28
    {"atm", L"atm", 10, SystemBoth, 9.869232667160129e-06, 0, 0, 0, 1, nullptr, 41},  // 29
    {"psi", L"psi", 10, SystemImperial, 0.00014503774389728312, 0, 0, 0, 1, nullptr, 44},  // 30
    {"\xB0", L"°", 14, SystemBoth, 1, 0, 0, 0, 1, nullptr, 85},  // 31
    {"%", L"%", 15, SystemBoth, 1, 0, 0, 0, 1, nullptr, 75},  // 32
    {"min", L"min", 9, SystemBoth, 0.016666666666666666, 0, 0, 0, 1, nullptr, 23},  // 33
    {"h", L"h", 9, SystemBoth, 0.0002777777777777778, 0, 0, 0, 1, nullptr, 31},  // 34
    {"d", L"d", 9, SystemBoth, 1.1574074074074073e-05, 0, 0, 0, 1, nullptr, 32},  // 35
    {"ft", L"ft", 2, SystemImperial, 3.28084, 0, 5, 0, 1, nullptr, 0},  // 36
    {"fps", L"fps", 3, SystemImperial, 3.28084, 0, 7, 2, 1, nullptr, 0},  // 37
    {"ft/s^2", L"fps²", 4, SystemImperial, 3.28084, 0, 0, 5, 1, nullptr, 0},  // 38
    {"yd", L"yd", 2, SystemImperial, 1.0936132983377078, 0, 5, 0, 1, nullptr, 0},  // 39
    {"mi", L"mi", 2, SystemImperial, 0.0006213711922373339, 0, 5, 0, 1, nullptr, 0},  // 40
    {"rad", L"rad", 14, SystemBoth, 0.017453292519943295, 0, 0, 0, 1, nullptr, 0},  // 41
    {"grad", L"grad", 14, SystemBoth, 1.1111111111111112, 0, 0, 0, 1, nullptr, 0},  // 42
    {"m/h", L"m/h", 3, SystemMetric, 3600, 0, 7, 2, 1, "k", 0},  // 43
    {"mph", L"mph", 3, SystemImperial, 2.2369362920544025, 0, 7, 2, 1, nullptr, 0},  // 44
    {"ct", L"ct", 8, SystemImperial, 5, 0, 0, 0, 1, nullptr, 0},  // 45
    {"kt", L"kt", 8, SystemImperial, 4.873376321989421, 0, 0, 0, 1, nullptr, 0},  // 46
    {"lb", L"lb", 8, SystemImperial, 0.002204622621848776, 0, 0, 0, 1, nullptr, 0},  // 47
    {"st", L"st", 8, SystemImperial, 0.00015747304441776972, 0, 0, 0, 1, nullptr, 0},  // 48
    {"t", L"t", 8, SystemMetric, 1e-06, 0, 0, 0, 1, nullptr, 0},  // 49
    {"sh tn", L"sh tn", 8, SystemImperial, 1.102311310924388e-06, 0, 0, 0, 1, nullptr, 0},  // 50
    {"long tn", L"long tn", 8, SystemImperial, 9.842065276110607e-07, 0, 0, 0, 1, nullptr, 0},  // 51
    {"mm^3", L"mm³", 17, SystemMetric, 1000000000, 0, 0, 0, 1, nullptr, 0},  // 52
    {"cm^3", L"cm³", 17, SystemMetric, 1000000, 0, 0, 0, 1, nullptr, 0},  // 53
    {"dm^3", L"dm³", 17, SystemMetric, 1000, 0, 0, 0, 1, nullptr, 0},  // 54
    {"m^3", L"m³", 17, SystemMetric, 1, 0, 0, 0, 1, nullptr, 0},  // 55
    {"km^3", L"km³", 17, SystemMetric, 1e-09, 0, 0, 0, 1, nullptr, 0},  // 56
    {"l", L"l", 17, SystemMetric, 1000, 0, 0, 0, 1, "mcd h", 0},  // 57
    {"in^3", L"in³", 17, SystemImperial, 61023.74409473229, 0, 0, 0, 1, nullptr, 0},  // 58
    {"pt (UK)", L"pt (UK)", 17, SystemImperial, 1759.7539863927022, 0, 0, 0, 1, nullptr, 0},  // 59
    {"pt (US)", L"pt (US)", 17, SystemImperial, 2113.376418865187, 0, 0, 0, 1, nullptr, 0},  // 60
    {"gal (US)", L"gal (US)", 17, SystemImperial, 264.1720523581484, 0, 0, 0, 1, nullptr, 0},  // 61
    {"gal (UK)", L"gal (UK)", 17, SystemImperial, 219.96924829908778, 0, 0, 0, 1, nullptr, 0},  // 62
    {"ft^3", L"ft³", 17, SystemImperial, 35.31466672148859, 0, 0, 0, 1, nullptr, 0},  // 63
    {"yd^3", L"yd³", 17, SystemImperial, 1.3079506193143922, 0, 0, 0, 1, nullptr, 0},  // 64
    {"bl (UK)", L"bl (UK)", 17, SystemImperial, 6.110256897196883, 0, 0, 0, 1, nullptr, 0},  // 65
    {"bl (US)", L"bl (US)", 17, SystemImperial, 8.38641436057614, 0, 0, 0, 1, nullptr, 0},  // 66
    {"fl oz (UK)", L"fl oz (UK)", 17, SystemImperial, 35195.07972785404, 0, 0, 0, 1, nullptr, 0},  // 67
    {"fl oz (US)", L"fl oz (US)", 17, SystemImperial, 33814.022701842994, 0, 0, 0, 1, nullptr, 0},  // 68
    {"qt (UK)", L"qt (UK)", 17, SystemImperial, 879.8769931963511, 0, 0, 0, 1, nullptr, 0},  // 69
    {"qt (US)", L"qt (US)", 17, SystemImperial, 1056.6882094325936, 0, 0, 0, 1, nullptr, 0},  // 70
    {"tbsp (UK)", L"tbsp (UK)", 17, SystemImperial, 56312.12756456647, 0, 0, 0, 1, nullptr, 0},  // 71
    {"tbsp (US)", L"tbsp (US)", 17, SystemImperial, 67628.04540368599, 0, 0, 0, 1, nullptr, 0},  // 72
    {"tsp (UK)", L"tsp (UK)", 17, SystemImperial, 168936.38269379456, 0, 0, 0, 1, nullptr, 0},  // 73
    {"tsp (US)", L"tsp (US)", 17, SystemImperial, 202884.136211058, 0, 0, 0, 1, nullptr, 0},  // 74
    {"c (US)", L"c (US)", 17, SystemImperial, 4226.752837730374, 0, 0, 0, 1, nullptr, 0},  // 75
    {"mm^2", L"mm²", 16, SystemMetric, 1000000, 0, 0, 0, 1, nullptr, 0},  // 76
    {"cm^2", L"cm²", 16, SystemMetric, 10000, 0, 0, 0, 1, nullptr, 0},  // 77
    {"dm^2", L"dm²", 16, SystemMetric, 100, 0, 0, 0, 1, nullptr, 0},  // 78
    {"m^2", L"m²", 16, SystemMetric, 1, 0, 0, 0, 1, nullptr, 0},  // 79
    {"km^2", L"km²", 16, SystemMetric, 1e-06, 0, 0, 0, 1, nullptr, 0},  // 80
    {"ac", L"ac", 16, SystemImperial, 0.0002471053814671653, 0, 0, 0, 1, nullptr, 0},  // 81
    {"a", L"a", 16, SystemMetric, 0.01, 0, 0, 0, 1, nullptr, 0},  // 82
    {"ha", L"ha", 16, SystemMetric, 0.0001, 0, 0, 0, 1, nullptr, 0},  // 83
    {"mi^2", L"mi²", 16, SystemImperial, 3.861021585424458e-07, 0, 0, 0, 1, nullptr, 0},  // 84
    {"in^2", L"in²", 16, SystemImperial, 1550.0031000062002, 0, 0, 0, 1, nullptr, 0},  // 85
    {"ft^2", L"ft²", 16, SystemImperial, 10.763910416709722, 0, 0, 0, 1, nullptr, 0},  // 86
    {"yd^2", L"yd²", 16, SystemImperial, 1.1959900463010802, 0, 0, 0, 1, nullptr, 0},  // 87
    {"Nm", L"N⋅m", 19, SystemMetric, 1, 0, 0, 0, 1, nullptr, 0},  // 88
    {"gfm", L"gf⋅m", 19, SystemMetric, 101.97162129779282, 0, 0, 0, 1, "k", 0},  // 89
    {"lbfft", L"lbf⋅ft", 19, SystemImperial, 0.7375621492772654, 0, 0, 0, 1, nullptr, 0},  // 90
    {"hp", L"hp", 12, SystemImperial, 0.0013410220895950279, 0, 0, 0, 1, nullptr, 0},  // 91
    {"ftlb/min", L"ft⋅lb/min", 12, SystemImperial, 44.253728956635925, 0, 0, 0, 1, nullptr, 0},  // 92
    {"BTU/min", L"BTU/min", 12, SystemImperial, 0.05686902789903518, 0, 0, 0, 1, nullptr, 0},  // 93
    {"mHg", L"mHg", 10, SystemImperial, 7.500615050434135e-06, 0, 0, 0, 1, nullptr, 0},  // 94
    {"kn", L"kn", 3, SystemImperial, 1.9438446603753485, 0, 0, 0, 1, nullptr, 0},  // 95
    {"M", L"M", 3, SystemImperial, 0.0029385836027034967, 0, 0, 0, 1, nullptr, 0},  // 96
    {"wk", L"wk", 9, SystemBoth, 1.6534391534391535e-06, 0, 0, 0, 1, nullptr, 0},  // 97
    {"yr", L"yr", 9, SystemBoth, 3.168808781402895e-08, 0, 0, 0, 1, nullptr, 0},  // 98
    {"J", L"J", 20, SystemMetric, 1, 0, 0, 0, 1, " k", 0},  // 99
    {"Wh", L"W⋅h", 20, SystemMetric, 0.0002777777777777778, 0, 0, 0, 1, " kM", 0},  // 100
    {"Ws", L"W⋅s", 20, SystemMetric, 1, 0, 0, 0, 1, " kM", 0},  // 101
    {"eV", L"eV", 20, SystemBoth, 6.241509343260179e+18, 0, 0, 0, 1, nullptr, 0},  // 102
    {"cal", L"cal", 20, SystemImperial, 0.2390057361376673, 0, 0, 0, 1, " k", 0},  // 103
    {"BTU", L"BTU", 20, SystemImperial, 0.0009478171203133172, 0, 0, 0, 1, nullptr, 0},  // 104
    {"ft lb", L"ft lb", 20, SystemImperial, 0.7375621492772654, 0, 0, 0, 1, nullptr, 0},  // 105
    {"kp", L"kp", 11, SystemBoth, 0.10197162129779283, 0, 0, 0, 1, nullptr, 0},  // 106
    {"gf", L"gf", 11, SystemBoth, 101.97162129779282, 0, 0, 0, 1, " k", 0},  // 107
    {"lbf", L"lbf", 11, SystemImperial, 0.2248089430997105, 0, 0, 0, 1, nullptr, 0},  // 108
    {"ozf", L"ozf", 11, SystemImperial, 3.596943089595368, 0, 0, 0, 1, nullptr, 0},  // 109
    {"gm", L"g⋅m", 22, SystemMetric, 1, 0, 0, 0, 1, nullptr, 0},  // 110
    {"gmm", L"g⋅mm", 22, SystemMetric, 1000, 0, 0, 0, 1, nullptr, 0},  // 111
    {"ozm", L"oz⋅m", 22, SystemImperial, 0.035273961949580414, 0, 0, 0, 1, nullptr, 0},  // 112
};

// The order in which unit lists walk the table.
constexpr std::uint32_t kListOrder[kMaxUnitId + 1] = {
    0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15,
    16, 17, 45, 46, 18, 49, 26, 47, 48, 50, 51, 19, 20, 21, 106, 107,
    108, 109, 22, 23, 24, 25, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36,
    37, 38, 39, 40, 41, 42, 43, 44, 52, 53, 54, 55, 56, 57, 74, 72,
    68, 75, 60, 70, 61, 66, 58, 63, 64, 73, 71, 67, 59, 69, 62, 65,
    76, 77, 78, 79, 80, 82, 83, 85, 86, 87, 81, 84, 88, 89, 90, 91,
    92, 93, 94, 95, 96, 97, 98, 99, 101, 100, 102, 103, 104, 105, 110, 111,
    112,
};

// One prefix in three forms: the byte used in the prefix strings of kUnitTable, the text for
// display, and the number it stands for. The position in kPrefixes is the index that Unit objects
// are built with, so reordering the rows would change the meaning of indices already held
// elsewhere.
struct PrefixEntry {
  char narrow;
  // A string rather than a single character, because deca is written with two letters: narrow 'D',
  // wide "da".
  const wchar_t* wide;
  // Size of one prefixed unit in bare units: for k it is 1e3, so 2 km are 2 * 1e3 = 2000 m.
  double multiplier;
};

// The narrow characters spell "TGMk mµnpdcDh" (µ is the byte 0xB5 of code page 1252).
constexpr PrefixEntry kPrefixes[kPrefixCount] = {
    {'T', L"T", 1e12},      {'G', L"G", 1e9},   {'M', L"M", 1e6},   {'k', L"k", 1e3},
    {' ', L" ", 1.0},       {'m', L"m", 1e-3},  {'\xB5', L"\u00B5", 1e-6},
    {'n', L"n", 1e-9},      {'p', L"p", 1e-12}, {'d', L"d", 0.1},   {'c', L"c", 0.01},
    {'D', L"da", 10.0},     {'h', L"h", 100.0},
};

// Cannot be 0, because 0 is the valid index of 'T'.
constexpr int kNotAPrefix = -1;

// Character (as an unsigned byte) to prefix index; built at compile time.
constexpr std::array<int, 256> MakePrefixIndex() {
  std::array<int, 256> index{};
  // Zeros would read as 'T', so each slot is marked unknown before the known characters are
  // entered.
  for (int& i : index) i = kNotAPrefix;
  // 'T' gets 0, 'k' gets 3, the blank 4, and µ, which is byte 181, gets 6. Should two rows share a
  // character, the later one would win.
  for (std::uint32_t i = 0; i < kPrefixCount; ++i)
    index[static_cast<unsigned char>(kPrefixes[i].narrow)] = static_cast<int>(i);
  return index;
}
// Being constexpr, the index is ready before any dynamic initialisation, so GetPrefixIndex also
// works from the constructors of static objects.
constexpr std::array<int, 256> kPrefixIndex = MakePrefixIndex();

}  // namespace

// Indexed by unit id: row 47 has to be the pound here because id 47 is lb in kUnitTable. The first
// text carries the same number as the row, and the second is the default that GetUnitName passes
// on. Row 0 has an empty default.
const UnitTextEntry kUnitNameTexts[kMaxUnitId + 1] = {
    {L"Unit0", L""},
    {L"Unit1", L"user"},
    {L"Unit2", L"meter"},
    {L"Unit3", L"inch"},
    {L"Unit4", L"mil"},
    {L"Unit5", L"meter per second"},
    {L"Unit6", L"inch per sesond"},
    {L"Unit7", L"meter per second squared"},
    {L"Unit8", L"g"},
    {L"Unit9", L"inch per sesond squared"},
    {L"Unit10", L"Celsius"},
    {L"Unit11", L"Kelvin"},
    {L"Unit12", L"Volt"},
    {L"Unit13", L"Hertz"},
    {L"Unit14", L"RPM"},
    {L"Unit15", L"RPS"},
    {L"Unit16", L"ot/s"},
    {L"Unit17", L"ot/min"},
    {L"Unit18", L"gram"},
    {L"Unit19", L"second"},
    {L"Unit20", L"Pascal"},
    {L"Unit21", L"Newton"},
    {L"Unit22", L"Watt"},
    {L"Unit23", L"Amper"},
    {L"Unit24", L"CPM"},
    {L"Unit25", L"CPS"},
    {L"Unit26", L"ounce"},
    {L"Unit27", L"Fahrenheit"},
    {L"Unit28", L"bar"},
    {L"Unit29", L"atmosphere"},
    {L"Unit30", L"pound per square inch"},
    {L"Unit31", L"degree"},
    {L"Unit32", L"percent"},
    {L"Unit33", L"minute"},
    {L"Unit34", L"hour"},
    {L"Unit35", L"day"},
    {L"Unit36", L"foot"},
    {L"Unit37", L"foot per second"},
    {L"Unit38", L"foot per second squared"},
    {L"Unit39", L"yard"},
    {L"Unit40", L"mile"},
    {L"Unit41", L"radian"},
    {L"Unit42", L"gradian"},
    {L"Unit43", L"meter per hour"},
    {L"Unit44", L"mile per hour"},
    {L"Unit45", L"carat (metric)"},
    {L"Unit46", L"carat"},
    {L"Unit47", L"pound"},
    {L"Unit48", L"stone"},
    {L"Unit49", L"tonne"},
    {L"Unit50", L"short ton"},
    {L"Unit51", L"long ton"},
    {L"Unit52", L"cubic milimeter"},
    {L"Unit53", L"cubic centimeter"},
    {L"Unit54", L"cubic decimeter"},
    {L"Unit55", L"cubic meter"},
    {L"Unit56", L"cubic kilometer"},
    {L"Unit57", L"liter"},
    {L"Unit58", L"cubic inch"},
    {L"Unit59", L"pint (UK)"},
    {L"Unit60", L"pint (US)"},
    {L"Unit61", L"gallon (US)"},
    {L"Unit62", L"gallon (UK)"},
    {L"Unit63", L"cubic foot"},
    {L"Unit64", L"cubic yard"},
    {L"Unit65", L"barrel (UK)"},
    {L"Unit66", L"barrel (US)"},
    {L"Unit67", L"fluid ounce (UK)"},
    {L"Unit68", L"fluid ounce (US)"},
    {L"Unit69", L"quart (UK)"},
    {L"Unit70", L"quart (US)"},
    {L"Unit71", L"table spoon (UK)"},
    {L"Unit72", L"table spoon (US)"},
    {L"Unit73", L"tea spoon (UK)"},
    {L"Unit74", L"tea spoon (US)"},
    {L"Unit75", L"cup (US)"},
    {L"Unit76", L"square milimeter"},
    {L"Unit77", L"square centimeter"},
    {L"Unit78", L"square decimeter"},
    {L"Unit79", L"square meter"},
    {L"Unit80", L"square kilometer"},
    {L"Unit81", L"acre"},
    {L"Unit82", L"are"},
    {L"Unit83", L"hectare"},
    {L"Unit84", L"square mile"},
    {L"Unit85", L"square inch"},
    {L"Unit86", L"square foot"},
    {L"Unit87", L"square yard"},
    {L"Unit88", L"Newton meter"},
    {L"Unit89", L"gram-force meter"},
    {L"Unit90", L"pound-force foot"},
    {L"Unit91", L"horse power"},
    {L"Unit92", L"foot pound per minute"},
    {L"Unit93", L"BTU per minute"},
    {L"Unit94", L"meter of mercury"},
    {L"Unit95", L"knot"},
    {L"Unit96", L"Mach"},
    {L"Unit97", L"week"},
    {L"Unit98", L"year"},
    {L"Unit99", L"Joule"},
    {L"Unit100", L"watt hour"},
    {L"Unit101", L"watt second"},
    {L"Unit102", L"electronvolt"},
    {L"Unit103", L"calorie"},
    {L"Unit104", L"british thermal unit"},
    {L"Unit105", L"foot pound"},
    {L"Unit106", L"kilopond"},
    {L"Unit107", L"gram-force"},
    {L"Unit108", L"pound-force"},
    {L"Unit109", L"ounce-force"},
    {L"Unit110", L"grammeter"},
    {L"Unit111", L"grammilimeter"},
    {L"Unit112", L"ouncemeter"},
};

// Ids above kMaxUnitId get row 0, the undefined unit, so the reference is valid for whatever id
// comes in. To use a row, multiply the base value by the factor and add the offset: 300 K is 300 *
// 1.8 - 459.67 = 80.33 °F. Mass counts from the gram, not the kilogram, so the factor of lb is
// about 0.0022. The derivative and integral ids lead to metric rows: in (3) gives m/s (5), not
// in/s (6).
const UnitTableEntry& GetUnitTableEntry(std::uint32_t id) { return kUnitTable[id > kMaxUnitId ? 0 : id]; }

// '?' marks an index past the table. It is not a prefix character itself, so feeding it back to
// GetPrefixIndex throws.
char GetPrefixChar(std::uint32_t index) { return index < kPrefixCount ? kPrefixes[index].narrow : '?'; }

// An index past the table counts as 1, the same as the blank prefix, so a value without a valid
// prefix is left unscaled.
double GetPrefixMultiplier(std::uint32_t index) { return index < kPrefixCount ? kPrefixes[index].multiplier : 1.0; }

// Returns a pointer to a literal, which the caller must not free.
const wchar_t* GetPrefixText(std::uint32_t index) { return index < kPrefixCount ? kPrefixes[index].wide : L"?"; }

// Goes from a prefix character back to its index with one array read. Case matters: 'M' gives 2
// and 'm' gives 5. ListUnitsOfQuantity calls it for each character of a row's prefix string, so a
// character typed there but absent from kPrefixes surfaces as an exception when that quantity is
// listed, not at compile time.
std::uint32_t GetPrefixIndex(char c) {
  // Where char is signed, µ is -75; the cast makes it 181 and keeps the subscript within 0 to 255.
  const int index = kPrefixIndex[static_cast<unsigned char>(c)];
  // -1 must not reach the cast below, where it would become 4294967295.
  if (index == kNotAPrefix) throw std::out_of_range("invalid map<K, T> key");
  return static_cast<std::uint32_t>(index);
}

CString GetUnitName(std::uint32_t id) {
  // Limited before both uses, so the translated texts and the default are asked for the same row;
  // id 500 gives row 0 and its empty default.
  const std::uint32_t row = id > kMaxUnitId ? 0 : id;
  return TranslatedUnitNames.Get(row, kUnitNameTexts[row].defaultText);
}

// Appends without clearing, so units of several quantities can be gathered in one vector. Each
// matching row adds either one bare unit or one unit per character of its prefix string. Quantity
// 9 with SystemBoth gives ns, µs, ms and s (prefix indices 7, 6, 5 and 4), then min, h, d, wk and
// yr without a prefix, nine entries in all. A quantity found in no row adds nothing.
void ListUnitsOfQuantity(std::vector<Unit>& list, int quantity, int system) {
  // Follows kListOrder, not the ids, which puts related units together: the US volumes come out as
  // tsp (74), tbsp (72), fl oz (68), cup (75) and so on up to the barrel (66). An id left out of
  // kListOrder would never be offered.
  for (std::uint32_t id : kListOrder) {
    const UnitTableEntry& row = kUnitTable[id];
    if (row.quantity != quantity) continue;
    // SystemBoth matches from either side: a row marked so suits each system, and a caller passing
    // it gets rows of both. Quantity 4 in SystemMetric keeps m/s² and g and drops in/s² and ft/s².
    if (row.system != SystemBoth && system != SystemBoth && row.system != system) continue;
    // A null prefix string lists the unit once under kNoPrefix. The blank inside a prefix string
    // gives index 4 instead, so Hz is listed as (13, 4) but RPM as (14, kNoPrefix).
    if (!row.prefixes) {
      list.emplace_back(id, kNoPrefix);
      continue;
    }
    // The order of the string is the order of the list: the metre gives seven entries, from nm
    // through the bare m to km.
    for (const char* p = row.prefixes; *p; ++p) list.emplace_back(id, GetPrefixIndex(*p));
  }
}

// Finds the unit for a code of the old numbering and passes the caller's prefix on unchecked.
// Several ids can share a code, and the lowest id wins: 14 belongs to Hz (13), RPS (15), ot/s (16)
// and CPS (25) and comes back as Hz, while 15 comes back as RPM.
Unit UnitFromOldCode(std::uint32_t oldCode, std::uint32_t prefix) {
  // 0 marks rows without an old code, so it must not be searched for: the loop would stop at id 1,
  // the user unit, which has 0 there.
  if (oldCode == 0) return Unit();
  for (std::uint32_t id = 1; id <= kMaxUnitId; ++id)
    if (kUnitTable[id].oldCode == oldCode) return Unit(id, prefix);
  // An unknown code drops the prefix as well and gives the default Unit.
  return Unit();
}

}  // namespace m7100
