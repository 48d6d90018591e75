#pragma once
// What the reading screen does for an online book beyond reading it: switching the open book to
// another source site (the picker sheet), queueing its chapters for offline reading (the
// caching sheet), showing the current chapter's page on its source site (after the notice),
// and fetching the chapter list again when the one on disk is lost or damaged. The screen's
// buttons and the older panel's entries call it; it asks the screen for the jump after a
// source change and for the opening once the list is back.
//
// Threads: the main thread.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "OnlineSources/OLBookSourceView.h"
#include "Utilites/Network/JWRequest.h"

class ReadingSession;
class XRReadingViewController;
namespace ui {
class View;
class ViewController;
}  // namespace ui

class ReadingOnlineActions : public OLBookSourceViewDelegate,
                             public JWRequestDelegate,
                             public std::enable_shared_from_this<ReadingOnlineActions> {
 public:
  static constexpr int64_t kSwapBackLength = 50;
  // The in-app web page for an address and a title (the shell's page); set at registration.
  using WebPageFactory =
      std::function<std::shared_ptr<ui::ViewController>(const std::string& url, const std::string& title)>;
  static void setWebPageFactory(WebPageFactory factory);

  ReadingOnlineActions(std::shared_ptr<ReadingSession> session, std::weak_ptr<XRReadingViewController> screen);
  ~ReadingOnlineActions() override;

  // ---- Source change.
  void changeSource();
  void olBookSourceViewSourceDidSelected(OLBookSourceView& view, const std::shared_ptr<ZSBookSource>& source) override;
  const std::shared_ptr<OLBookSourceView>& bookSourceView() const { return bookSourceView_; }

  // ---- Chapter caching: the sheet, and what its buttons queue.
  void doSwapChapter();
  void actionSheetClickedButtonAtIndex(int index);

  // ---- The original web page: the notice first, then the page presented by the screen's
  // navigation controller or the window's root.
  void askForOriginalPage(bool fromWindowRoot);
  void openOriginalPage(bool fromWindowRoot);
  // The address of the chapter at the reader's percent.
  std::optional<std::string> currentChapterAddress() const;

  // ---- The chapter list fetched again (once) from the book's source; the screen opens the
  // book afterwards, with the list or without it.
  void fetchChapterListAgain();
  void requestCompleted(const std::shared_ptr<JWRequest>& request) override { chapterListArrived(request, true); }
  void requestFailed(const std::shared_ptr<JWRequest>& request) override { chapterListArrived(request, false); }

 private:
  void chapterListArrived(const std::shared_ptr<JWRequest>& request, bool ok);
  ui::View* sheetHost() const;

  std::shared_ptr<ReadingSession> session_;
  std::weak_ptr<XRReadingViewController> screen_;
  std::shared_ptr<OLBookSourceView> bookSourceView_;
  std::shared_ptr<JWRequest> listRequest_;
};
