// The pasteboard, the pictures folder and the mail hand-off.
#include <cstdlib>

#include "base/Clock.h"
#include "base/Dates.h"
#include "base/Files.h"
#include "base/RunLoop.h"
#include "gfx/Image.h"
#include "Internal.h"
#include "ui/Host.h"
#include "ui/MailComposer.h"
#include "ui/Pasteboard.h"
#include "ui/PhotoAlbum.h"

namespace ui {

namespace {
MailComposer::Sender& mailSender() {
  static MailComposer::Sender sender;
  return sender;
}
}  // namespace

namespace detail {
// With the sender cleared, canSendMail reports false again and compose reports Failed.
void resetSystemServices() { mailSender() = nullptr; }
}  // namespace detail

// ------------------------------------------------------------------------------- pasteboard

Pasteboard& Pasteboard::general() {
  static Pasteboard board;
  return board;
}

std::string Pasteboard::string() const { return host().clipboardText(); }

void Pasteboard::setString(const std::string& text) {
  // Storing text clears any PNG, so the pasteboard holds only one kind of content.
  host().setClipboardPng(std::nullopt);
  host().setClipboardText(text);
}

std::optional<std::string> Pasteboard::dataForType(const std::string& type) const {
  if (type == kTypePNG) return host().clipboardPng();
  if (type == kTypeText) {
    // While a PNG is held, text is reported as absent even if the host still has some.
    if (host().clipboardPng()) return std::nullopt;
    return host().clipboardText();
  }
  return std::nullopt;
}

bool Pasteboard::setData(const std::string& data, const std::string& type) {
  if (type == kTypeText) {
    setString(data);
    return true;
  }
  // Any type other than text or PNG is rejected with false, and the pasteboard is left as it was.
  if (type != kTypePNG) return false;
  // Storing a PNG replaces the text with an empty string.
  host().setClipboardText("");
  host().setClipboardPng(data);
  return true;
}

// ------------------------------------------------------------------------------- pictures

std::optional<std::filesystem::path> PhotoAlbum::folder() {
  // XDG_PICTURES_DIR is used when set and non-empty, then HOME/Pictures. Without either, there is
  // no folder.
  if (const char* x = std::getenv("XDG_PICTURES_DIR"); x && *x) return std::filesystem::path(x);
  if (const char* h = std::getenv("HOME"); h && *h) return std::filesystem::path(h) / "Pictures";
  return std::nullopt;
}

void PhotoAlbum::writeImage(const gfx::Image& image, Completion done) {
  std::optional<std::filesystem::path> written;
  std::string error;
  auto dir = folder();
  auto png = image.isEmpty() ? std::nullopt : image.pngData();
  if (!dir) {
    error = "no pictures folder";
  } else if (!png) {
    error = "the image cannot be encoded";
  } else if (!base::isDirectory(*dir) && !base::createDirectories(*dir, base::FolderOf::Person)) {
    error = "cannot create " + dir->string();
  } else {
    const std::string stem = "Pelmaro " + base::formatDate(base::Clock::wallNow(), "yyyy-MM-dd HH.mm.ss");
    auto file = *dir / (stem + ".png");
    // Name clashes add " 2", " 3" and so on to the stem until a free name is found.
    for (int n = 2; base::fileExists(file); ++n) file = *dir / (stem + " " + std::to_string(n) + ".png");
    if (base::writeFileAtomically(file, *png))
      written = file;
    else
      error = "cannot write " + file.string();
  }
  // The encoding and the write happen on the calling thread, but the completion is always posted
  // to the main run loop. It gets either the written path or an error message.
  base::RunLoop::main().post([done = std::move(done), written, error] {
    if (done) done(written, error);
  });
}

// ------------------------------------------------------------------------------- mail

bool MailComposer::canSendMail() { return static_cast<bool>(mailSender()); }

void MailComposer::setSender(Sender sender) { mailSender() = std::move(sender); }

void MailComposer::compose(MailMessage message, std::function<void(MailResult)> done) {
  // The sender is copied now, so a later setSender call does not affect this message. Without a
  // sender, Failed is still delivered later on the main loop.
  auto sender = mailSender();
  base::RunLoop::main().post([sender, message = std::move(message), done = std::move(done)] {
    const MailResult result = sender ? sender(message) : MailResult::Failed;
    if (done) done(result);
  });
}

}  // namespace ui
