#pragma once
// Every name the system posts on the notification centre, defined here once, with who posts it
// and who listens beside each. The texts are the system's own (other code and the scripted
// sessions rely on them): never change one. A name nothing posts or nothing hears says so.
//
// It stands on the lowest floor of src/ so that every poster and listener can include it. The
// names the platform posts itself stay with the platform's headers: the memory warning
// (ui/Application.h), a text field's change (ui/TextField.h), reachability (net/Reachability.h)
// and the analytics service's online configuration (svc/Analytics.h).

namespace notify {

// ---------------------------------------------------------------- application life cycle

// AppDelegate when the application leaves the foreground; the reading screen saves its position
// and stops its chapter clock.
inline constexpr const char* kGotoBackground = "gotoBackground";
// AppDelegate on the return to the foreground (last of kForegroundNames); the reading screen
// loads its pages again, asks for the ad-free state and restarts its chapter clock.
inline constexpr const char* kGotoForeground = "gotoForgeround";
// AppDelegate on the return to the foreground; the reading screen shows the time again.
inline constexpr const char* kReadingCurTime = "readingCurTimeNotification";
// AppDelegate on the return to the foreground; the shelf tab (HVZBookShelfVC) and the grid shelf
// (XRBookShelfViewController) check their online books for new chapters.
inline constexpr const char* kCheckOnlineBookUpdated = "checkOnlineBookUpdated";
// AppDelegate on the return to the foreground; the shelf tab and the grid shelf fetch their
// house-ad entries again.
inline constexpr const char* kCheckShelf = "checkShelfNotification";
// What AppDelegate posts, in this order, when the application comes back to the foreground.
inline constexpr const char* kForegroundNames[4] = {kReadingCurTime, kCheckOnlineBookUpdated, kCheckShelf,
                                                    kGotoForeground};
// AppDelegate when another app hands over a ".txt", ".epub" or ".rar" file (user info "url");
// the drawer root (RootViewController) and the grid shelf take it in.
inline constexpr const char* kOutFileURL = "outFIleURLNotification";
// JWBookManager (on the main thread) when the library file could not be written; AppDelegate
// tells the user.
inline constexpr const char* kLibrarySaveFailed = "librarySaveFailedNotification";

// ---------------------------------------------------------------- network and parameters

// JWNetworkStatusManagement when the status rises from none; AppDelegate and the reading screen
// of an online book.
inline constexpr const char* kNetworkConnect = "networkConnectNoti";
// JWNetworkStatusManagement when the status falls to none; AppDelegate, the reading screen of an
// online book and the YS parser (YSOnlineParser, which cancels its requests and ends the reads
// waiting on them).
inline constexpr const char* kNetworkDisconnect = "networkDisconnectNoti";
// XROnlineParmManager when the online parameters have been read; AppDelegate, the shelf tab and
// the grid shelf.
inline constexpr const char* kOnlineConfigFinished = "onlineConfigFinishedNoti";
// XRImageLoadManager when every image of a tag is cached (user info "task_id": the tag); the
// native-ad adapters (GDTNativeAdapter, VQNativeAdapter) and the screen ad (VQScreenAdView).
inline constexpr const char* kImageLoadFinished = "imgLoadManagerFinishedNoti";
// XRAdShowManage after every answer of the ad-free request; AppDelegate (the launch splash waits
// for it) and the reading screen (its chapter-change ads).
inline constexpr const char* kAdRemoveUpdateFinished = "adRemoveUpdateFinished";

// ---------------------------------------------------------------- tabs and the shelf tab

// The store's book page (HZVBookDetailVC) after adding a book; the tab root (HVZRootVC) shows the
// shelf.
inline constexpr const char* kGotoBookShelf = "gotoBookShelf";
// The shelf tab's add tile; the tab root shows the store.
inline constexpr const char* kGotoBookStore = "gotoBookStore";
// The shelf tab and the grid shelf once they have presented the reading screen; the only
// listener is the older-reader scene of pelmaro-uidemo (tools/).
inline constexpr const char* kEnterReading = "enterReading";
// The shelf tab and the grid shelf after their update check of online books; the reading screen
// rebuilds its contents.
inline constexpr const char* kCheckOnlineBookUpdatedFinished = "checkOnlineBookUpdatedFinished";

// ---------------------------------------------------------------- the reading screen

// The reading screen (XRReadingViewController) when it closes; the shelf tab and the grid shelf
// leave their reading mode.
inline constexpr const char* kExitReading = "exitReadingNotification";
// The page views (XRReadingView, ScrollTextView) whenever their status line gets a new percent;
// the side panel's bookmark view (JWBookMarkView).
inline constexpr const char* kPercentChanged = "percentChanged";
// The curl page model (XRPageModel) when a turn asks for a page before the first or after the
// last; the reading screen shows a toast.
inline constexpr const char* kFirstPage = "firstPageNoti";
inline constexpr const char* kLastPage = "lastPageNoti";
// The YS parser (YSOnlineParser) when it starts a chapter download and when the downloads a read
// waits for have ended; the reading screen shows and hides its busy indicator.
inline constexpr const char* kYSDownloadingChapter = "ysDownloadingChapterNoti";
inline constexpr const char* kYSDownloadingFinished = "ysDownloadingFinishedNoti";
// The bookmark manager (JWBookMarkManageViewController): "bookmarkupdate" when a jump has ended,
// "bookmarkLogoUpdate" whenever the page closes; the reading screen.
inline constexpr const char* kBookmarkUpdate = "bookmarkupdate";
inline constexpr const char* kBookmarkLogoUpdate = "bookmarkLogoUpdate";

// ---------------------------------------------------------------- caching and downloads

// The caching queue (OLBookSwapManager) after each chapter (user info "bookId", "curSwapIndex",
// "swapLength"); the caching management screen (OLSwapManageViewController).
inline constexpr const char* kOLBookSwapProgressChanged = "olbookSwapProgressChangedNoti";
// The caching queue on each change of the running job; the caching management screen.
inline constexpr const char* kOLBookSwapFinished = "olBookSwapHaveFinishedNoti";
// The download manager (JWDownloader) on every change of a download; the drawer root's badge,
// the grid shelf, the font manager page (ResManagerViewController) and the AS font panel
// (ASBaseSettingView).
inline constexpr const char* kDownloadStateChanged = "DownloadStateChangedNotification";

// ---------------------------------------------------------------- the store's book page

// The store's book page (HZVBookDetailVC) while its table scrolls (object: the scroll view); the
// top view of its description cell (HZVBookDetailDescribeCellTopView).
inline constexpr const char* kBookDetailScroll = "HZVBookDetailScrollNoti";

// ---------------------------------------------------------------- the drawer edition

// The Wi-Fi book transfer (MyHTTPConnection) after an upload or a deletion; the grid shelf.
inline constexpr const char* kBookUpload = "bookUploadNotification";
// The drawer settings after a colour-mode or theme change, and the OL and TB store pages after
// adding a book; the grid shelf reloads.
inline constexpr const char* kOlbookAdd = "olbookAddNoti";
// The YS book page after adding a book; the grid shelf reloads.
inline constexpr const char* kYSBookAddToBookShelf = "YSBookAddToBookShelfNoti";
// The drawer root when the user goes back from the store to the shelf; the OL and TB search pages
// end editing.
inline constexpr const char* kBookStoreDismiss = "bookStoreDismissNotification";
// The empty grid shelf's store button (XRBookShelfView); the drawer root shows the store.
inline constexpr const char* kGotoBookStoreAction = "gotoBookStoreAction";
// The shelf view when its edit mode begins or ends; the grid shelf, and the drawer root (begin).
inline constexpr const char* kBookShelfEditBegin = "bookShelfEditBeginNotification";
inline constexpr const char* kBookShelfEditDone = "bookShelfEditDoneNotification";
// The grid shelf when a long press on the grid starts editing; the drawer root.
inline constexpr const char* kEnterShelfEditMode = "enterShelfEditModeNotification";
// After every bulk deletion (grid data source JWGridViewOperater, grid shelf) and by the shelf
// view's Done button; the grid shelf and the drawer root.
inline constexpr const char* kExitShelfEditMode = "exitShelfEditModeNotification";
// A dragged grid cell (XRGridCell) entering or leaving a grouping zone; nothing listens.
inline constexpr const char* kCellMoveInGroupArea = "cellMoveInGroupArea";
inline constexpr const char* kCellMoveOutGroupArea = "cellMoveOutGroupArea";
// Nothing in the system posts it; the grid shelf shows its drawer overlay on it.
inline constexpr const char* kEnterLeftDraw = "enterLeftDrawNotification";
// The suggestion table of the XR search (XRSearchView) when it is touched; the XR search page.
inline constexpr const char* kTouchSuggest = "touchSuggestNoti";

// ---------------------------------------------------------------- the older panels and pages

// The Wi-Fi font upload (XRResHTTPConnection) after each finished upload; the font manager page.
inline constexpr const char* kFontUpload = "fontUploadNotification";
// The full-screen native-ad frame (XRBaiduNativeScreenView) when it closes; nothing listens.
inline constexpr const char* kNativeScreenAdDismiss = "nativeScreedAdDismissNoti";
// A gallery photo (QGPhoto) when its image has loaded or failed (object: the photo); the photo
// browser (QGPhotoBrowser).
inline constexpr const char* kPhotoLoadingDidEnd = "QGPHOTO_LOADING_DID_END_NOTIFICATION";

}  // namespace notify
