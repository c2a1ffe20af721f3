/*
 * Composes the error text before locking, then stores code and message under one mutex, which
 * readers also take to copy out both.
 */
#include "legacy/automation/last_error.hpp"

#include <exception>
#include <mutex>

#include "common/errors/error_catalogue.hpp"

namespace varnik::legacy::automation {

namespace {

std::mutex& lock() {
  // Constructed on first call, so it doesn't depend on static initialisation order.
  static std::mutex m;
  return m;
}

LastError& state() {
  static LastError e;
  return e;
}

}  // namespace

void SetLastErrorAndMessage(std::int32_t code) { SetLastErrorAndMessage(code, {}); }

void SetLastErrorAndMessage(std::int32_t code, std::u16string_view detail) {
  // Built in a local, so a throw midway leaves the stored message untouched.
  std::u16string text;
  bool ok = true;
  try {
    text = common::get_ErrorText(code, 1);
    if (!detail.empty()) text.append(u": ").append(detail);
  } catch (const std::exception&) {
    ok = false;
  }
  std::lock_guard<std::mutex> g(lock());
  if (ok) {
    state().code = code;
    state().message = std::move(text);
  } else {
    state().code = -1;
  }
}

LastError lastError() {
  std::lock_guard<std::mutex> g(lock());
  // The returned copy is made before g unlocks.
  return state();
}

}  // namespace varnik::legacy::automation
