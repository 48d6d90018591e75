#include "OnlineSources/OLBookSwapManager.h"

#include <algorithm>

#include "ReadCore/Library/XRBook.h"
#include "Shell/AppDelegate.h"
#include "Utilites/ToolUtility.h"
#include "base/Bundle.h"
#include "base/Files.h"
#include "base/Json.h"
#include "base/Log.h"
#include "base/Notifications.h"
#include "base/Shared.h"
#include "ui/AlertView.h"
#include "ui/Application.h"

namespace {
base::SharedSlot<OLBookSwapManager> slot;
}

OLBookSwapManager& OLBookSwapManager::manager() {
  bool made = false;
  auto& m = *slot.get([&] {
    made = true;
    return std::make_shared<OLBookSwapManager>();
  });
  if (made) m.doSwap();
  return m;
}

void OLBookSwapManager::destroy() { slot.reset(); }

std::string OLBookSwapManager::recordPath() {
  return ToolUtility::libraryDirectory() + "/OnlineSwaping/swaprecord.json";
}

OLBookSwapManager::OLBookSwapManager() { load(); }

void OLBookSwapManager::load() {
  base::createDirectories(ToolUtility::libraryDirectory() + "/OnlineSwaping");
  auto path = recordPath();
  if (!base::fileExists(path)) return;
  auto text = base::readFile(path);
  auto json = text ? base::parseJsonLenient(*text) : std::nullopt;
  if (!json || !json->is_array()) {
    base::setAsideBrokenFile(path);
    base::logError("caching queue: the job record was damaged and was set aside");
    return;
  }
  for (const auto& e : *json) {
    if (!e.is_object() || !e.contains("bookId") || !e["bookId"].is_string()) continue;
    Job j;
    j.bookId = e["bookId"].get<std::string>();
    if (e.contains("fromIndex") && e["fromIndex"].is_number()) j.fromIndex = e["fromIndex"].get<int64_t>();
    if (e.contains("length") && e["length"].is_number()) j.length = e["length"].get<int64_t>();
    jobs_.push_back(std::move(j));
  }
}

void OLBookSwapManager::save() const {
  base::Json a = base::Json::array();
  if (current_) a.push_back({{"bookId", current_->bookId}, {"fromIndex", current_->fromIndex}, {"length", current_->length}});
  for (const auto& j : jobs_) a.push_back({{"bookId", j.bookId}, {"fromIndex", j.fromIndex}, {"length", j.length}});
  if (!base::writeFileAtomically(recordPath(), base::writeJson(a))) base::logError("caching queue: cannot write its record");
}

void OLBookSwapManager::doSwap() {
  if (jobs_.empty() || asking_) return;
  auto app = AppDelegate::shareApplicationDelegate();
  if (app && app->backgroundTask() != ui::kInvalidBackgroundTask) {
    resume();
    return;
  }
  asking_ = true;
  auto alert = std::make_shared<ui::AlertView>(base::Bundle::infoString("CFBundleDisplayName"), kAskMessage,
                                               base::Bundle::localizedString("Cancel"),
                                               std::vector<std::string>{base::Bundle::localizedString("OK")});
  alert->otherAction = [](int) {
    auto& m = OLBookSwapManager::manager();
    m.asking_ = false;
    m.resume();
  };
  alert->cancelAction = [] {
    auto& m = OLBookSwapManager::manager();
    m.asking_ = false;
    m.current_.reset();
    m.jobs_.clear();
    m.save();
  };
  alert->show();
}

void OLBookSwapManager::resume() {
  if (current_ || jobs_.empty()) return;
  current_ = std::make_unique<Job>(jobs_.front());
  jobs_.erase(jobs_.begin());
}

void OLBookSwapManager::cancelSwapRequest() {
  // No chapter request runs in this form; the current job goes back to the front of the queue.
  if (!current_) return;
  jobs_.insert(jobs_.begin(), *current_);
  current_.reset();
  save();
}

void OLBookSwapManager::addSwapBook(const std::shared_ptr<XRBook>& book, int64_t fromIndex, int64_t length) {
  if (!book || book->bookId().empty()) return;
  if (current_ && current_->bookId == book->bookId()) return;
  for (const auto& j : jobs_)
    if (j.bookId == book->bookId()) return;
  jobs_.push_back({book->bookId(), fromIndex, length});
  save();
}

void OLBookSwapManager::removeSwapBook(const std::shared_ptr<XRBook>& book, bool shouldSwapNext) {
  if (!book) return;
  if (current_ && current_->bookId == book->bookId()) current_.reset();
  jobs_.erase(std::remove_if(jobs_.begin(), jobs_.end(), [&](const Job& j) { return j.bookId == book->bookId(); }),
              jobs_.end());
  save();
  if (shouldSwapNext) resume();
  finishIfEmpty();
}

void OLBookSwapManager::finishIfEmpty() {
  if (current_ || !jobs_.empty()) return;
  base::NotificationCenter::defaultCenter().post(kFinishedNotification);
  auto app = AppDelegate::shareApplicationDelegate();
  if (app && app->backgroundTask() != ui::kInvalidBackgroundTask) app->endBackgroundTask();
}
