#pragma once
// The errors of the expression library. Every error is thrown; the two derived classes
// tell the calculator whether more typing could still make the text valid.

#include <exception>
#include <string>
#include <utility>

namespace Lepton {

class Exception : public std::exception {
 public:
  explicit Exception(std::string message) : message_(std::move(message)) {}
  const char* what() const noexcept override { return message_.c_str(); }

 private:
  std::string message_;
};

// The text is wrong whatever might still be typed after it.
class ExceptionCritical : public Exception {
 public:
  using Exception::Exception;
};

// The text is only unfinished: it ended too early or a parenthesis is still open.
class ExceptionUncomplete : public Exception {
 public:
  using Exception::Exception;
};

}  // namespace Lepton
