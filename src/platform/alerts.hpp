// Message boxes of a server that has no one to press OK: the text goes to standard error
// (the journal, under a service manager) and the call returns at once. Questions take their
// default answer at once and are logged the same way. Tests, or a window that can ask,
// install a sink of their own.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace varnik::platform {

using AlertSink = std::function<void(std::u16string_view text)>;

void showAlert(std::u16string_view text);
// The caption, ": " and the text; the text alone when the caption is empty.
void showAlert(std::u16string_view caption, std::u16string_view text);
// Replaces the sink (an empty function: back to standard error); returns the previous one.
AlertSink setAlertSink(AlertSink sink);

// The answers of a Yes/No question, with the numbers a message box returns for them.
enum class DialogAnswer { Yes = 6, No = 7 };

using QuestionSink =
    std::function<DialogAnswer(std::u16string_view caption, std::u16string_view text, DialogAnswer defaultAnswer)>;

// Asks the installed answerer; without one, the question and its default answer go to the
// alert sink and the default answer is returned at once.
DialogAnswer askQuestion(std::u16string_view caption, std::u16string_view text, DialogAnswer defaultAnswer);
// Replaces the answerer (an empty function: the default answer); returns the previous one.
QuestionSink setQuestionSink(QuestionSink sink);

}  // namespace varnik::platform
