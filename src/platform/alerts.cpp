/*
 * Hands messages and questions to an installed function, or falls back when there is none: a
 * question becomes an alert, and an alert becomes a line on standard error. One mutex guards both
 * sinks, held only while a sink is copied or swapped, not while it runs.
 */
#include "platform/alerts.hpp"

#include <cstdio>
#include <mutex>

#include "platform/text.hpp"

namespace varnik::platform {
namespace {

std::mutex sinkMutex;
AlertSink alertSink;
QuestionSink questionSink;

// The caller runs the copy after the lock is released, so a sink may itself show an alert or
// replace the sink without deadlock. A sink just replaced may still be running on another thread.
template <class Sink>
Sink current(const Sink& sink) {
  std::lock_guard lock(sinkMutex);
  return sink;
}

template <class Sink>
Sink exchange(Sink& sink, Sink next) {
  std::lock_guard lock(sinkMutex);
  Sink previous = std::move(sink);
  sink = std::move(next);
  return previous;
}

}  // namespace

void showAlert(std::u16string_view text) {
  if (AlertSink sink = current(alertSink)) {
    sink(text);
    return;
  }
  const std::string line = toUtf8(text);
  std::fprintf(stderr, "varnik: %s\n", line.c_str());
}

void showAlert(std::u16string_view caption, std::u16string_view text) {
  if (caption.empty()) {
    showAlert(text);
    return;
  }
  std::u16string line(caption);
  line += u": ";
  line += text;
  showAlert(line);
}

AlertSink setAlertSink(AlertSink sink) { return exchange(alertSink, std::move(sink)); }

DialogAnswer askQuestion(std::u16string_view caption, std::u16string_view text, DialogAnswer defaultAnswer) {
  if (QuestionSink sink = current(questionSink)) return sink(caption, text, defaultAnswer);
  std::u16string line(text);
  line += defaultAnswer == DialogAnswer::Yes ? u" [Yes: the default answer, no one to ask]"
                                             : u" [No: the default answer, no one to ask]";
  showAlert(caption, line);
  return defaultAnswer;
}

QuestionSink setQuestionSink(QuestionSink sink) { return exchange(questionSink, std::move(sink)); }

}  // namespace varnik::platform
