// The font manager against the stand-in's font catalogue (two real fonts from
// tests/fixtures/fonts and two stand-in files): the answer's records, the rows with their
// previews, sizes, progress and buttons, a download that the reader then draws with,
// removals, failures, and the uploaded fonts below the online ones.
#include <gtest/gtest.h>

#include <filesystem>

#include "OlderPanels/Fonts/ResManagerViewController.h"
#include "OlderPanels/Fonts/VQResourceListRequest.h"
#include "OlderPanels/Fonts/XRFontWifiView.h"
#include "OlderPanels/Records/VQResourceList.h"
#include "OlderPanelsTestSupport.h"
#include "ReadCore/Config/JWFontManager.h"
#include "ReadCore/Config/ReadConfigManager.h"
#include "ReadCore/Layout/CustomTextView.h"
#include "ReadCore/Layout/TextReader.h"
#include "ReadCore/Library/XRBook.h"
#include "Store/JWResourceDownloadManagement.h"
#include "base/Files.h"
#include "base/Notifications.h"
#include "base/testing/TestEnvironment.h"
#include "gfx/ImageContext.h"
#include "net/HttpRequest.h"
#include "Utilites/NotificationNames.h"

namespace {

namespace fs = std::filesystem;

// The records and the request need no screen; the request's common arguments take the device's
// id from the data folder: the test's own.
class FontRecords : public base::testing::TestEnvironment {};

// In the first answer, only the two objects among the four "results" entries become records.
// "next" holds text, so it is present, and a null "previous" reads as absent. A count given as
// text reads as 0, and a missing or non-list "results" gives an empty list, never a null one.
TEST_F(FontRecords, AnAnswerBecomesOneRecordPerObjectAndNeverANullList) {
  struct Case {
    const char* answer;
    size_t records;
    int64_t count;
    bool hasNext;
  } cases[] = {
      {R"({"count": 2, "next": "p2", "previous": null, "results": [{"id": 1, "ext_info": "A"}, 7, "x", {"id": 2}]})", 2,
       2, true},
      {R"({"count": "2", "next": null})", 0, 0, false},  // no "results", a count of the wrong kind
      {R"({"results": {"id": 1}})", 0, 0, false},        // "results" not a list
  };
  for (const auto& c : cases) {
    auto list = JWBaseDataObject::withJsonString<VQResourceList>(c.answer);
    ASSERT_TRUE(list) << c.answer;
    EXPECT_EQ(list->result().size(), c.records) << c.answer;
    EXPECT_EQ(list->count(), c.count) << c.answer;
    EXPECT_EQ(list->next().has_value(), c.hasNext) << c.answer;
    EXPECT_FALSE(list->previous()) << c.answer;
  }
  auto list = JWBaseDataObject::withJsonString<VQResourceList>(
      R"({"results": [{"id": 5, "res_type": 0, "res_name": "宋", "preview_url": "p", "res_url": "u",
                       "ext_info": "Song", "size": 1572864, "ext": "otf"}]})");
  const auto& r = *list->result().at(0);
  EXPECT_EQ(r.resID(), 5);
  EXPECT_EQ(r.extInfo(), "Song");
  // 1,572,864 / 1,000,000 = 1.572864, which shows to two places as 1.57MB.
  EXPECT_EQ(r.size(), 1572864u);
  EXPECT_EQ(fontSizeText(r.size()), "1.57MB");  // by 1,000,000, not 1,048,576
}

TEST_F(FontRecords, ACountOrSizeNoIntegerHoldsIsReadWithoutAnUndefinedConversion) {
  struct Case {
    nlohmann::json value;
    int64_t count;
    uint64_t size;
  };
  // Each value goes into both the count and the single record's size. 1e300 and −1e300 fit no
  // integer and the text "1e300" is not a number, so all three read as 0; 30.0 is whole and reads
  // as 30.
  for (const auto& c : std::vector<Case>{{1e300, 0, 0}, {-1e300, 0, 0}, {"1e300", 0, 0}, {30.0, 30, 30}}) {
    auto list = JWBaseDataObject::withDictionary<VQResourceList>(
        nlohmann::json{{"count", c.value}, {"results", {{{"id", 1}, {"size", c.value}}}}});
    EXPECT_EQ(list->count(), c.count) << c.value;
    ASSERT_EQ(list->result().size(), 1u);
    EXPECT_EQ(list->result()[0]->size(), c.size) << c.value;
  }
}

TEST_F(FontRecords, TheRequestAsksForOnePageOfTheCatalogue) {
  // create(1, 30, 0) maps to page 1, psize 30 and type 0 in the arguments.
  auto request = VQResourceListRequest::create(1, 30, 0);
  EXPECT_NE(request->urlString().find("/api/res"), std::string::npos);
  const auto& args = request->getArguments();
  EXPECT_EQ(args.at("page"), "1");
  EXPECT_EQ(args.at("psize"), "30");
  EXPECT_EQ(args.at("type"), "0");
  EXPECT_TRUE(args.count("uuid"));  // the common arguments come along
}

class FontPage : public olderpanels::PagesTest {
 protected:
  std::shared_ptr<ResManagerViewController> open() {
    page = present(std::make_shared<ResManagerViewController>());
    // Waits for either catalogue rows or an alert, since a failed catalogue ends in an alert
    // instead of rows, then lets the page settle.
    runUntil([&] { return !page->resArray().empty() || ui::AlertView::front(); });
    settle(1.0);
    return page;
  }
  std::shared_ptr<ui::TableViewCell> row(int index) {
    auto table = page->resView()->tableView();
    // The row is scrolled to the middle first, so the table has built a cell for it before the
    // cell is asked for.
    table->scrollToRowAtIndexPath({0, index}, ui::TableViewScrollPosition::Middle, false);
    ui().window()->layoutIfNeeded();
    return table->cellForRowAtIndexPath({0, index});
  }
  // Gives null for the uploaded-font rows, which are XRLocalResCell.
  std::shared_ptr<XRResCell> onlineRow(int index) { return std::dynamic_pointer_cast<XRResCell>(row(index)); }
  // Copies a fixture font into the uploaded-fonts folder and records it.
  void upload(const std::string& fixtureName) {
    auto& fonts = JWFontManager::sharedManager();
    const fs::path to = fs::path(fonts.localTtfDirectory()) / fixtureName;
    // overwrite_existing lets a repeated copy replace the earlier file. addFontWithFile must
    // accept the copy or the test stops.
    fs::copy_file(fixture("fonts/" + fixtureName), to, fs::copy_options::overwrite_existing);
    ASSERT_TRUE(fonts.addFontWithFile(to.string()));
  }
  static std::shared_ptr<ui::AlertView> alert() { return ui::AlertView::front(); }
  // A page of Chinese text drawn as the reader draws it, with the font the settings name.
  gfx::Image readerPage() {
    const gfx::Rect frame(0, 0, 375, 667);
    const auto path = home() / "page.txt";
    base::writeFile(path, "第1章 开始\n天地玄黄，宇宙洪荒。日月盈昃，辰宿列张。寒来暑往，秋收冬藏。\n");
    auto reader = std::make_shared<TextReader>(path.string(), frame, true, std::make_shared<XRBook>());
    auto view = std::make_shared<CustomTextView>(frame);
    view->setType(PageType::Current);
    view->setTextReader(reader);
    // Renders at scale 1 on a white background, so two renders compare pixel by pixel.
    return gfx::ImageContext::render(frame.size, true, 1, [&](gfx::Canvas& c) {
      c.setFillColor(gfx::Color::white());
      c.fillRect(frame);
      view->draw(c, frame);
    });
  }
  void TearDown() override {
    page.reset();
    // Discards the shared reading settings after each test, since one test sets the font name in
    // them.
    ReadConfigManager::destroy();
    PagesTest::TearDown();
  }
  std::shared_ptr<ResManagerViewController> page;
};

TEST_F(FontPage, ListsTheCatalogueWithPreviewsSizesAndButtonsThenTheUploadedFonts) {
  upload("SmileySans-Oblique.ttf");  // "Smiley Sans" is on the device already
  open();
  // Four catalogue entries plus the one upload make five rows, with the upload last at row 4.
  ASSERT_EQ(page->resArray().size(), 4u);
  ASSERT_EQ(page->localResArray().size(), 1u);
  EXPECT_EQ(page->resView()->tableView()->numberOfRowsInSection(0), 5);
  EXPECT_EQ(page->navigationItem().rightBarButtonItems().size(), 2u);
  EXPECT_TRUE(ui().findByText(ResManagerView::kNotice));

  struct Expect {
    const char* name;
    const char* size;
    const char* button;
  } rows[] = {{"得意黑 斜体", "2.12MB", "删除"}, {"DejaVu 等宽", "0.34MB", "下载"}};
  // Row 0 offers removal because that font is already installed; row 1 offers a download.
  for (int i = 0; i < 2; ++i) {
    auto cell = onlineRow(i);
    ASSERT_TRUE(cell) << i;
    EXPECT_EQ(cell->nameLabel()->text(), rows[i].name);
    EXPECT_EQ(cell->authorLabel()->text(), "来自互联网");
    EXPECT_EQ(cell->sizeLabel()->text(), rows[i].size);
    EXPECT_EQ(cell->downloadBtn()->titleForState(ui::ControlStateNormal), rows[i].button);
    EXPECT_FALSE(cell->downloadBtn()->isHidden());
    EXPECT_TRUE(cell->progressView()->isHidden());
    EXPECT_TRUE(cell->previewImageBtn()->isEnabled()) << "the preview picture arrived";
  }
  auto local = std::dynamic_pointer_cast<XRLocalResCell>(row(4));
  ASSERT_TRUE(local);
  EXPECT_EQ(local->authorLabel()->text(), "用户上传");
  EXPECT_EQ(local->removeBtn()->titleForState(ui::ControlStateNormal), "删除");
  ui().screenshot("font-manager");

  // A tap on a preview enlarges it; a tap anywhere closes it.
  ui().tap(*onlineRow(1)->previewImageBtn());
  settle(0.5);
  auto preview = page->resView()->previewView();
  ASSERT_TRUE(preview && preview->superview());
  EXPECT_FALSE(preview->previewView()->image().isEmpty());
  EXPECT_EQ(preview->alpha(), 1);
  ui().screenshot("font-manager-preview");
  ui().tap({20, 600});
  settle(0.5);
  EXPECT_FALSE(preview->superview());
}

TEST_F(FontPage, ADownloadShowsItsProgressInstallsTheFontAndTheReaderDrawsWithIt) {
  // The page is drawn with the default font before the download, to compare against later.
  const gfx::Image before = readerPage();
  standin::Knobs slow;
  // Chunks of 32 KB every 0.05 s spread the transfer over time, so the bar can be caught between
  // 0.1 and 1.
  slow.chunkSize = 32768;
  slow.chunkDelay = 0.05;
  slow.noCompression = true;  // the size is announced
  server.setKnobs("/res/fonts/SmileySans-Oblique.ttf", slow);
  open();
  // The button's action without the harness's wait for every transfer to end.
  onlineRow(0)->downloadBtn()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
  runUntil([&] {
    auto cell = onlineRow(0);
    return cell && !cell->progressView()->isHidden() && cell->progressView()->progress() > 0.1;
  });
  auto cell = onlineRow(0);
  EXPECT_TRUE(cell->downloadBtn()->isHidden());
  const double shown = cell->progressView()->progress();
  EXPECT_LT(shown, 1.0);
  // A rebuilt row starts its bar where the last one stood, not at 0.
  page->resView()->reloadData();
  ui().window()->layoutIfNeeded();
  EXPECT_GE(onlineRow(0)->progressView()->progress(), shown);

  auto& fonts = JWFontManager::sharedManager();
  // Allows up to 30 s for the font to register as Smiley Sans. Its file is stored under that name,
  // not under the copied file's name.
  ASSERT_TRUE(runUntil([&] { return fonts.bTTFFont("Smiley Sans"); }, 30));
  settle(0.5);
  EXPECT_TRUE(fs::exists(fs::path(fonts.ttfDirectory()) / "Smiley Sans.ttf"));
  EXPECT_EQ(onlineRow(0)->downloadBtn()->titleForState(ui::ControlStateNormal), "删除");
  auto names = fonts.getFontArray();
  EXPECT_NE(std::find(names.begin(), names.end(), "Smiley Sans"), names.end()) << "the reader's font list offers it";

  // The reader draws with it: the page differs from the default font's.
  ReadConfigManager::sharManager().setFontName("Smiley Sans");
  ASSERT_TRUE(fonts.setFont("Smiley Sans"));
  const gfx::Image after = readerPage();
  // Compares every second pixel in each direction, a quarter of the page. More than 200 changes
  // show the new glyphs.
  int differing = 0;
  for (int y = 0; y < before.pixelHeight(); y += 2)
    for (int x = 0; x < before.pixelWidth(); x += 2)
      if (before.pixelColor(x, y) != after.pixelColor(x, y)) ++differing;
  EXPECT_GT(differing, 200);

  // Removing the font in use is refused and keeps it.
  ui().tap(*onlineRow(0)->downloadBtn());
  ASSERT_TRUE(alert());
  EXPECT_EQ(alert()->message(), "确定要删除这个字体文件吗？");
  // Button 1 confirms the removal. The second alert then refuses, because this font is the one set
  // as the reader's font above.
  alert()->dismissWithClickedButtonIndex(1, false);
  settle();
  ASSERT_TRUE(alert());
  EXPECT_EQ(alert()->message(), "该字体正在使用，无法删除。");
  EXPECT_TRUE(fonts.bTTFFont("Smiley Sans"));
  EXPECT_TRUE(fs::exists(fs::path(fonts.ttfDirectory()) / "Smiley Sans.ttf"));
  EXPECT_EQ(onlineRow(0)->downloadBtn()->titleForState(ui::ControlStateNormal), "删除");
}

TEST_F(FontPage, AFailedDownloadAlertsAndTheRowOffersTheDownloadAgain) {
  // The server answers 500 for this font's file only, so the catalogue and the previews still
  // load.
  server.setKnobs("/res/fonts/DejaVuSansMono.ttf", olderpanels::statusKnob(500));
  open();
  ui().tap(*onlineRow(1)->downloadBtn());
  ASSERT_TRUE(runUntil([&] { return alert() && alert()->title() == "Pelmaro"; }));
  EXPECT_EQ(alert()->message(), "下载失败");
  alert()->dismissWithClickedButtonIndex(0, false);
  settle();
  // After the alert closes, the row offers the download again and the font stays unregistered.
  EXPECT_EQ(onlineRow(1)->downloadBtn()->titleForState(ui::ControlStateNormal), "下载");
  EXPECT_FALSE(onlineRow(1)->downloadBtn()->isHidden());
  EXPECT_FALSE(JWFontManager::sharedManager().bTTFFont("DejaVu Sans Mono"));
}

TEST_F(FontPage, AServerFontWhoseNameWouldLeaveTheFontFolderIsRefused) {
  open();
  // A copy of row 1's record, given a path-climbing name, is passed straight to the download
  // handler.
  auto evil = std::make_shared<VQResource>(*page->resArray().at(1));
  evil->setExtInfo("../../escaped");
  auto cell = onlineRow(1);
  page->resCellDownloadClicked(*cell, evil);
  settle(1.0);
  ASSERT_TRUE(alert());
  EXPECT_EQ(alert()->title(), "Pelmaro");
  EXPECT_EQ(alert()->message(), "无法下载：字体名不能用作文件名。");
  EXPECT_FALSE(cell->downloadBtn()->isHidden()) << "no download started";
  // No download for its address was registered, and a walk over the whole home folder finds no
  // file named after it.
  EXPECT_FALSE(JWResourceDownloadManagement::donwloader().requestWithURL(evil->resURL()));
  for (const auto& e : fs::recursive_directory_iterator(home()))
    EXPECT_EQ(e.path().filename().string().find("escaped"), std::string::npos) << e.path();
}

TEST_F(FontPage, WithoutTheCatalogueTheUploadedFontsShowAndRetryAsksAgain) {
  upload("SmileySans-Oblique.ttf");
  // With the catalogue failing, only the uploaded font's row shows. Clearing the knob before
  // pressing button 1 lets the retry load the four catalogue rows.
  server.setKnobs("/api/res", olderpanels::statusKnob(500));
  open();
  ASSERT_TRUE(alert());
  EXPECT_EQ(alert()->title(), "连接失败");
  EXPECT_EQ(page->resView()->tableView()->numberOfRowsInSection(0), 1);
  server.setKnobs("/api/res", {});
  alert()->dismissWithClickedButtonIndex(1, false);  // "重试"
  runUntil([&] { return page->resArray().size() == 4; });
  settle();
  EXPECT_EQ(page->resView()->tableView()->numberOfRowsInSection(0), 5);
}

TEST_F(FontPage, AnUploadAddsItsRowAndRemovingAnUploadedFontDeletesExactlyItsRow) {
  open();
  // Without uploads, only the four catalogue rows show. Posting kFontUpload makes the page pick up
  // the new upload as row 4.
  EXPECT_EQ(page->resView()->tableView()->numberOfRowsInSection(0), 4);
  upload("SmileySans-Oblique.ttf");
  base::NotificationCenter::defaultCenter().post(notify::kFontUpload);
  settle();
  EXPECT_EQ(page->resView()->tableView()->numberOfRowsInSection(0), 5);
  auto local = std::dynamic_pointer_cast<XRLocalResCell>(row(4));
  ASSERT_TRUE(local);
  // While the register cannot be saved (a folder in its place) the removal says it failed and
  // the font keeps its row and its file.
  const fs::path record = JWFontManager::fontRecordPath();
  const fs::path file = fs::path(JWFontManager::sharedManager().localTtfDirectory()) / "SmileySans-Oblique.ttf";
  fs::remove(record);
  // A folder in place of the register file makes saving it fail. The expected error lines are
  // declared before the tap that causes them.
  fs::create_directories(record / "held");
  expectErrorLog("ttfFont.json: ");
  expectErrorLog("Cannot write");
  ui().tap(*local->removeBtn());
  ASSERT_TRUE(alert());
  // Button 1 confirms the removal, the failure alert follows, and button 0 closes it.
  alert()->dismissWithClickedButtonIndex(1, false);
  settle();
  EXPECT_EQ(alert()->message(), "未知错误，请重新删除。");
  alert()->dismissWithClickedButtonIndex(0, false);
  settle();
  EXPECT_EQ(page->resView()->tableView()->numberOfRowsInSection(0), 5);
  EXPECT_TRUE(fs::exists(file));
  // Once the folder is gone, the same removal succeeds and takes away one row, the uploaded entry
  // and its file.
  fs::remove_all(record);

  local = std::dynamic_pointer_cast<XRLocalResCell>(row(4));
  ASSERT_TRUE(local);
  ui().tap(*local->removeBtn());
  ASSERT_TRUE(alert());
  alert()->dismissWithClickedButtonIndex(1, false);
  settle();
  EXPECT_EQ(alert()->message(), "字体删除成功。");
  EXPECT_EQ(page->resView()->tableView()->numberOfRowsInSection(0), 4);
  EXPECT_TRUE(page->localResArray().empty());
  EXPECT_FALSE(fs::exists(file));
  EXPECT_EQ(onlineRow(0)->nameLabel()->text(), "得意黑 斜体");  // the online rows stay
}

// Logs each row callback with the font's extInfo, so a test can tell which font a call named.
struct RowTaps : XRResCellDelegate {
  std::vector<std::string> calls;
  void previewImgClicked(const std::shared_ptr<VQResource>& r) override { calls.push_back("preview " + r->extInfo()); }
  void resCellDownloadClicked(XRResCell&, const std::shared_ptr<VQResource>& r) override {
    calls.push_back("download " + r->extInfo());
  }
  void resCellRemoveClicked(XRResCell&, const std::shared_ptr<VQResource>& r) override {
    calls.push_back("remove " + r->extInfo());
  }
};

TEST_F(FontPage, AReusedRowShowsOnlyItsNewFontAndHearsNothingOfTheOldOnes) {
  // Each test font points its preview at the given path and its file at the DejaVu font.
  auto font = [&](const std::string& name, const std::string& preview) {
    auto r = std::make_shared<VQResource>();
    r->setExtInfo(name);
    r->setResName(name);
    r->setPreviewURL(server.url(preview));
    r->setResURL(server.url("/res/fonts/DejaVuSansMono.ttf"));
    return r;
  };
  auto taps = std::make_shared<RowTaps>();
  auto cell = XRResCell::create(ResManagerViewController::kResCellId);
  cell->setDelegate(taps);
  ui().window()->addSubview(cell);
  cell->setFrame({0, 100, 375, XRResCell::kHeight});

  // The first font's preview is slow; its download is running.
  server.setKnobs("/images/fonts/font_smiley.png", olderpanels::delayKnob(1.0));
  upload("SmileySans-Oblique.ttf");
  cell->setRes(font("Smiley Sans", "/images/fonts/font_smiley.png"));
  EXPECT_EQ(cell->downloadBtn()->titleForState(ui::ControlStateNormal), "删除");
  ASSERT_TRUE(cell->thumbnailRequest());
  auto download = net::HttpRequest::create(server.url("/res/fonts/DejaVuSansMono.ttf"));
  cell->setResRequest(download);
  download->start();

  // reset drops both requests before the row takes a new font, while the download itself keeps
  // running.
  cell->reset();
  EXPECT_FALSE(cell->thumbnailRequest());
  EXPECT_FALSE(cell->resRequest());
  cell->setRes(font("Other", "/images/none.png"));
  // Waiting for the download to end, and then 1.5 s (past the preview's 1 s delay), gives both
  // late answers the chance to reach the row.
  runUntil([&] { return !download->isInFlight(); });
  settle(1.5);
  // Neither the late picture nor the download's progress reached the row.
  EXPECT_FALSE(cell->previewImageBtn()->isEnabled());
  EXPECT_TRUE(cell->progressView()->isHidden());
  EXPECT_EQ(cell->progressView()->progress(), 0);
  EXPECT_EQ(cell->downloadBtn()->titleForState(ui::ControlStateNormal), "下载");

  // The button asks the register, not what it shows.
  cell->reset();
  cell->setRes(font("Smiley Sans", "/images/fonts/font_smiley.png"));
  // The row is told the font is not installed, yet the register has it, so the tap is reported as
  // a removal.
  cell->setResStatus(XRResCell::kNotInstalled);
  cell->downloadBtn()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
  EXPECT_EQ(taps->calls, std::vector<std::string>{"remove Smiley Sans"});
}

}  // namespace
