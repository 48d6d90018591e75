// The library seen by shelf, and the house-ad tiles mixed into it.
#include <algorithm>
#include <mutex>

#include "Ads/Records/VQAdvertiseApp.h"
#include "ReadCore/Library/JWBookManager.h"
#include "base/Bundle.h"
#include "base/Hash.h"
#include "base/UserDefaults.h"

namespace {

std::mutex gProviderMutex;
// Shared by every manager, guarded by gProviderMutex; it stays empty until
// setAppCenterIconURLProvider is called.
JWBookManager::IconURLProvider gIconProvider;

std::optional<std::string> appCenterIconURL() {
  JWBookManager::IconURLProvider provider;
  {
    std::lock_guard<std::mutex> lock(gProviderMutex);
    // The provider is copied under the lock and run after the lock is released, so it never runs
    // while gProviderMutex is held.
    provider = gIconProvider;
  }
  // Filled at start-up with the online parameters' icon (the reading core links no network).
  if (provider) return provider();
  return std::nullopt;
}

}  // namespace

void JWBookManager::setAppCenterIconURLProvider(IconURLProvider provider) {
  std::lock_guard<std::mutex> lock(gProviderMutex);
  gIconProvider = std::move(provider);
}

std::optional<std::vector<JWBookManager::BookPtr>> JWBookManager::getBookArrayWithFlag(int64_t flag) const {
  // -1 names no shelf and gives no view; 0 gives every book in library order.
  if (flag == -1) return std::nullopt;
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  std::vector<BookPtr> view;
  for (const auto& e : booksArray_) {
    auto b = bookFromEntry(e);
    if (flag == 0 || b->bookShelfFlag() == flag)
      view.push_back(b);
    else if (b->bookShelfFlag() == 3)
      view.insert(view.begin(), b);
  }
  return view;
}

int64_t JWBookManager::indexInLibraryOfViewIndex(int64_t index, int64_t flag) const {
  if (flag == -1 || index < 0) return -1;
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  // The view's order, as getBookArrayWithFlag builds it, in positions of the library.
  std::vector<int64_t> view;
  for (size_t i = 0; i < booksArray_.size(); ++i) {
    auto b = bookFromEntry(booksArray_[i]);
    if (flag == 0 || b->bookShelfFlag() == flag)
      view.push_back(static_cast<int64_t>(i));
    else if (b->bookShelfFlag() == 3)
      view.insert(view.begin(), static_cast<int64_t>(i));
  }
  return index < static_cast<int64_t>(view.size()) ? view[index] : -1;
}

JWBookManager::BookPtr JWBookManager::getBookAtIndex(int64_t index, int64_t flag) const {
  auto view = getBookArrayWithFlag(flag);
  if (!view || index < 0 || index >= static_cast<int64_t>(view->size())) return nullptr;
  return (*view)[index];
}

void JWBookManager::shiftBookAtIndexToIndexWithFlag(int64_t from, int64_t to, int64_t flag) {
  // The lock is held across the mapping and the move, so the library cannot change between the two
  // steps.
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  const int64_t index = indexInLibraryOfViewIndex(from, flag);
  if (index < 0) return;
  shiftBookAtIndexToIndex(index, to);
}

void JWBookManager::deleteBookByIndexWithFlag(int64_t index, int64_t flag) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  const int64_t at = indexInLibraryOfViewIndex(index, flag);
  if (at < 0) return;
  deleteBookByIndex(at);
}

void JWBookManager::updateBookShelfFlag(const std::vector<int64_t>& viewIndexes, int64_t fromFlag, int64_t toFlag) {
  // Flag 3 is kept for the pinned tiles and -1 for no shelf, so neither can be a target; moving a
  // flag onto itself does nothing.
  if (fromFlag == toFlag || toFlag == -1 || toFlag == 3) return;
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  auto view = getBookArrayWithFlag(fromFlag);
  if (!view) return;
  std::vector<BookPtr> taken;
  // Books are picked from the view first, so each one's position is then found in the library
  // itself, because view indexes differ from library indexes.
  for (auto i : viewIndexes)
    if (i >= 0 && i < static_cast<int64_t>(view->size())) taken.push_back((*view)[i]);
  for (const auto& b : taken) {
    int64_t index = indexOfBook(*b);
    b->setBookShelfFlag(toFlag);
    updateBookInfoAtIndex(*b, index);
  }
}

void JWBookManager::updateAllBookShelfFlagFromFlag(int64_t fromFlag, int64_t toFlag) {
  if (fromFlag == toFlag || toFlag == -1 || toFlag == 3) return;
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  auto view = getBookArrayWithFlag(fromFlag);
  if (!view) return;
  for (const auto& b : *view) {
    int64_t index = indexOfBook(*b);
    b->setBookShelfFlag(toFlag);
    updateBookInfoAtIndex(*b, index);
  }
}

void JWBookManager::deleteAllBookWithFlag(int64_t flag) {
  // Only flags of 10 and above can be cleared in bulk.
  if (flag < 10) return;
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  auto view = getBookArrayWithFlag(flag);
  if (!view) return;
  for (const auto& b : *view)
    if (b->extType() != 0) deleteBookByBook(*b);
}

void JWBookManager::updateBookInfoAtIndexWithFlag(const XRBook& book, int64_t index, int64_t flag) {
  (void)flag;
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  // The index is only checked for range; the update goes to the book's own position in the
  // library.
  if (index < 0 || index >= static_cast<int64_t>(booksArray_.size())) return;
  int64_t own = indexOfBook(book);
  if (own < 0) return;
  updateBookInfoAtIndex(book, own);
}

// ==================================================================== house-ad tiles

bool JWBookManager::wantsAdvertiseTile(const VQAdvertiseApp& app, const std::vector<BookPtr>& all) {
  const int64_t kind = app.adType();
  auto anyOfKind = [&] {
    return std::any_of(all.begin(), all.end(), [&](const BookPtr& b) { return b->adType() == kind; });
  };
  switch (kind) {
    case 0:
      // The software center tile is wanted once, and never for the app's own id.
      return app.appId() != VQAdvertiseApp::kOwnAppId && !anyOfKind();
    case 20:
    case 40:
      if (std::any_of(all.begin(), all.end(),
                      [&](const BookPtr& b) { return b->adType() == kind && b->bookPath() == app.appURL(); }))
        return false;
      // A tile of kind 20 or 40 is shown once per address: once addAdvertiseApp has marked the
      // address in the user defaults, it is not added again, even after its tile is removed.
      return !base::UserDefaults::standard().boolForKey(app.appURL());
    case 30:
    case 80:
      return !anyOfKind();
    default:
      return false;
  }
}

void JWBookManager::addAdvertiseApp(const VQAdvertiseApp& app) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  const int64_t kind = app.adType();
  // The view for flag 0 always exists, so the dereference is sound; it holds every book and tile.
  if (!wantsAdvertiseTile(app, *getBookArrayWithFlag(0))) return;
  auto& defaults = base::UserDefaults::standard();

  auto tile = std::make_shared<XRBook>();
  tile->setExtType(0);
  tile->setIsOnlineBook(true);
  // Flag 3 places the tile at the head of every shelf view; it is also inserted at library
  // position 0.
  tile->setBookShelfFlag(3);
  tile->setAdType(kind);
  tile->setBookPath(app.appURL());
  switch (kind) {
    case 0:
      tile->setBookName(base::Bundle::localizedString("Software Center"));
      tile->setBookThumb(appCenterIconURL().value_or(""));
      break;
    case 30:
      tile->setBookName(base::Bundle::localizedString("Game Center"));
      tile->setBookThumb(app.coverURL());
      break;
    case 80:
      tile->setBookName(app.name());
      break;
    default:  // 20, 40
      tile->setBookName(app.name());
      tile->setBookThumb(app.coverURL());
      break;
  }
  if (kind == 20) tile->setCreatedDate(app.getDate().value_or(""));
  insertBook(tile, 0);
  // The mark is set only after insertion, so a refused or failed tile is not recorded as shown.
  if (kind == 20 || kind == 40) defaults.setBool(app.appURL(), true);
}

void JWBookManager::removeAdverseAppByType(int64_t adType) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  // A copy of the view is iterated, so deleting books does not disturb the loop.
  auto view = *getBookArrayWithFlag(0);
  for (const auto& b : view)
    if (b->adType() == adType) deleteBookByBook(*b);
}

void JWBookManager::filterAdverseApp(const std::vector<std::shared_ptr<VQAdvertiseApp>>& apps) {
  if (apps.empty() || !apps.front()) return;
  // The kind is taken from the first app only; tiles of that kind whose address does not appear in
  // the list are deleted, the addresses being compared by their 64-bit FNV-1a hashes.
  const int64_t kind = apps.front()->adType();
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  auto view = *getBookArrayWithFlag(0);
  for (const auto& b : view) {
    if (b->adType() != kind) continue;
    const uint64_t h = base::fnv1a64(b->bookPath());
    bool listed = std::any_of(apps.begin(), apps.end(), [&](const std::shared_ptr<VQAdvertiseApp>& a) {
      return a && base::fnv1a64(a->appURL()) == h;
    });
    if (!listed) deleteBookByBook(*b);
  }
}

bool JWBookManager::isPointManagerInShelf() const {
  auto all = *getBookArrayWithFlag(0);
  // The point manager is recognised by ad type 500 anywhere in the library.
  return std::any_of(all.begin(), all.end(), [](const BookPtr& b) { return b->adType() == 500; });
}
