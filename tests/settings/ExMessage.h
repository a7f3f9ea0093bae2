#pragma once
// The message of the parameter exception of kind E that a call throws; "(none)" when it
// throws nothing.

#include <functional>
#include <string>

template <class E>
std::wstring MessageOf(const std::function<void()>& call) {
  try {
    call();
  } catch (const E& e) {
    return e.message.GetString();
  }
  return L"(none)";
}
