// Placeholder being replaced by the full formatter.
#include "platform/base/Format.h"
namespace pm {
std::int64_t FormatArg::AsInt() const { return kind_ == Kind::Int ? i_ : static_cast<std::int64_t>(u_); }
std::uint64_t FormatArg::AsUInt() const { return kind_ == Kind::UInt ? u_ : static_cast<std::uint64_t>(i_); }
double FormatArg::AsDouble() const { return kind_ == Kind::Double ? d_ : 0.0; }
void FormatWideAppend(std::wstring& out, const wchar_t* format, const FormatArg*, std::size_t) { out += format; }
void FormatNarrowAppend(std::string& out, const char* format, const FormatArg*, std::size_t) { out += format; }
}  // namespace pm
