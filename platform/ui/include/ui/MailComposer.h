#pragma once
// A stand-in for a mail composer: it hands a message to the program's mail hand-off, when
// one is set up, and reports the result on a later turn of the main run loop. With none set
// up (the default: the system knows no mail program) no mail can be sent. Main thread only.
#include <functional>
#include <string>
#include <vector>

namespace ui {

enum class MailResult { Cancelled, Saved, Sent, Failed };

struct MailAttachment {
  std::string data;
  std::string mimeType;
  std::string fileName;
};

struct MailMessage {
  std::string subject;
  std::vector<MailAttachment> attachments;
};

class MailComposer {
 public:
  using Sender = std::function<MailResult(const MailMessage&)>;
  static bool canSendMail();
  // Null removes the hand-off.
  static void setSender(Sender sender);
  // Without a hand-off the result is Failed.
  static void compose(MailMessage message, std::function<void(MailResult)> done);
};

}  // namespace ui
