// The utility component's system services: message boxes and questions, waiting.
#include <exception>

#include "common/utility/fd_misc.hpp"
#include "platform/alerts.hpp"
#include "platform/clock.hpp"
#include "platform/message_loop.hpp"

namespace varnik::common {

using platform::DialogAnswer;

// ---- Message boxes and questions ----
// myQuestion gives 0 when the answerer failed; the Boolean forms then give false.

std::u16string TFDMisc::caption(std::u16string_view messageCaption) const {
  return messageCaption.empty() ? myMessagesCaption_ : std::u16string(messageCaption);
}

void TFDMisc::myAlert(std::u16string_view messageText, std::u16string_view messageCaption,
                      TMiscDialogTypes messageType) const {
  if (messageType != inf_OkBtn) return;
  try {
    platform::showAlert(caption(messageCaption), messageText);
  } catch (const std::exception&) {
    // A sink that fails has shown nothing; there is nothing to answer.
  }
}

void TFDMisc::myInformation(std::u16string_view messageText, std::u16string_view messageCaption,
                            TMiscDialogTypes messageType) const {
  myAlert(messageText, messageCaption, messageType);
}

int TFDMisc::myQuestion(std::u16string_view messageText, std::u16string_view messageCaption,
                        TMiscDialogTypes messageType) const {
  const DialogAnswer byDefault = messageType == qstn_YesNo_FBtn ? DialogAnswer::Yes : DialogAnswer::No;
  try {
    return static_cast<int>(platform::askQuestion(caption(messageCaption), messageText, byDefault));
  } catch (const std::exception&) {
    return 0;  // no answer
  }
}

bool TFDMisc::myQuestion_Boolean(std::u16string_view messageText, std::u16string_view messageCaption,
                                 TMiscDialogTypes messageType) const {
  const int answer = myQuestion(messageText, messageCaption, messageType);
  return answer != 0 && answer != static_cast<int>(DialogAnswer::No);
}

void TFDMisc::show_MyAlert(std::u16string_view target_Message) const { myAlert(target_Message, {}, inf_OkBtn); }

void TFDMisc::show_MyInfo(std::u16string_view target_Message) const { myInformation(target_Message, {}, inf_OkBtn); }

bool TFDMisc::show_MyQuestion_Def_Yes(std::u16string_view target_Message) const {
  return myQuestion(target_Message, {}, qstn_YesNo_FBtn) == static_cast<int>(DialogAnswer::Yes);
}

bool TFDMisc::show_MyQuestion_Def_No(std::u16string_view target_Message) const {
  return myQuestion(target_Message, {}, qstn_YesNo_SBtn) == static_cast<int>(DialogAnswer::Yes);
}

// ---- Waiting ----

void TFDMisc::sleep_ForMSec(std::uint32_t targetMsec) {
  try {
    const std::uint64_t start = platform::tickCount();
    std::uint32_t steps = 0;
    do {
      platform::sleepFor(100);
      platform::processMessages();
      ++steps;
      if (steps % 10 == 0 && OnWaitSleepFor) OnWaitSleepFor(this, steps * 100);
    } while (platform::tickCount() - start < targetMsec);
  } catch (const std::exception&) {
    // A handler that fails ends the wait; the caller only waits.
  }
}

}  // namespace varnik::common
