#pragma once
// The one failure of a ZEP project: an m7100::Ret code, a text (empty unless the failure
// needs more words than its code), the name of the throwing source ("zep_project") and the
// line of the throwing statement.

#include <exception>
#include <string>
#include <utility>

namespace zep {

class Exception : public std::exception {
 public:
  Exception(int code, int line) : code_(code), line_(line) {}
  // With a text for the user (UTF-8), told beside the code's own text.
  Exception(int code, int line, std::string text) : code_(code), text_(std::move(text)), line_(line) {}

  const char* what() const noexcept override { return text_.c_str(); }
  int GetCode() const { return code_; }
  const char* GetSourceName() const { return "zep_project"; }
  int GetLine() const { return line_; }

 private:
  int code_;
  std::string text_;
  int line_;
};

// Throws the code when it is not 0.
#define ZEP_THROW_IF(code)                                              \
  do {                                                                  \
    const int zepCode_ = (code);                                        \
    if (zepCode_ != 0) throw ::zep::Exception(zepCode_, __LINE__);      \
  } while (false)

}  // namespace zep
