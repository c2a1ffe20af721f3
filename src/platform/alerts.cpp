#include "platform/alerts.hpp"

#include <cstdio>
#include <mutex>

#include "platform/text.hpp"

namespace varnik::platform {
namespace {
std::mutex sinkMutex;
AlertSink sink;
}  // namespace

void showAlert(std::u16string_view text) {
  AlertSink current;
  {
    std::lock_guard lock(sinkMutex);
    current = sink;
  }
  if (current) {
    current(text);
    return;
  }
  const std::string line = toUtf8(text);
  std::fprintf(stderr, "varnik: %s\n", line.c_str());
}

AlertSink setAlertSink(AlertSink next) {
  std::lock_guard lock(sinkMutex);
  AlertSink previous = std::move(sink);
  sink = std::move(next);
  return previous;
}

}  // namespace varnik::platform
