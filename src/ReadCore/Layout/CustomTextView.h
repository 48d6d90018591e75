#pragma once
// One page of the open book, drawn character by character at the positions the line layout
// computed: chapter titles centred in the title font, body lines in the body font with a two-cell
// indent on a paragraph's first line, an optional dashed underline under every line, and, for a
// page whose only line asks for a page of its own, a native-ad page. It lays nothing out again:
// it draws the page value the reader handed it (TextPage) with the fonts, sizes, spacing and
// margins the page's lines were laid out with, and reads only the text colour and the underline
// switch from the settings when it draws. Main thread only.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ReadCore/Layout/LineInfo.h"
#include "ReadCore/Layout/PageType.h"
#include "ReadCore/Layout/TextPage.h"
#include "gfx/Font.h"
#include "gfx/Image.h"
#include "ui/View.h"

class TextReader;

// What the reading screen's page view tells the page.
class CustomTextViewDelegate {
 public:
  virtual ~CustomTextViewDelegate() = default;
  // Whether the page shall be drawn as a native-ad page. The default answers no.
  virtual bool bNativeAdMode(bool mode) {
    (void)mode;
    return false;
  }
};

class CustomTextView : public ui::View {
 public:
  // Free points at a page's foot above which the page-tail ad fits.
  static constexpr int64_t kTailAdMinHeight = TextPage::kTailAdMinHeight;

  explicit CustomTextView(const gfx::Rect& frame);
  ~CustomTextView() override;

  // Which of the reader's pages the view shows (setTextReader asks the reader for that one).
  void setType(PageType type) { type_ = type; }
  PageType type() const { return type_; }
  // Takes the page (its type too), sets the tail flag for it and asks for a redraw.
  void setPage(TextPage page);
  const TextPage& page() const { return page_; }
  // Keeps the reader and takes the page of this view's type from it (setPage).
  void setTextReader(std::shared_ptr<TextReader> reader);
  const std::shared_ptr<TextReader>& textReader() const { return textReader_; }
  // Whether the page shown leaves more than 100 points free at its foot.
  bool bCanShowTailAd() const { return bCanShowNativeAd_; }
  const std::vector<gfx::Rect>& adEffectFrameArray() const { return adEffectFrameArray_; }
  void setDelegate(std::weak_ptr<CustomTextViewDelegate> delegate) { delegate_ = std::move(delegate); }
  std::shared_ptr<CustomTextViewDelegate> delegate() const { return delegate_.lock(); }
  void drawWithIcon(const gfx::Image& icon, const gfx::Image& img, const std::string& title, const std::string& des);
  void releaseNativeAdResource();
  bool isNextView() const { return isNextView_; }
  void setIsNextView(bool next) { isNextView_ = next; }
  const std::vector<LineInfoPtr>& lines() const { return page_.lines; }

  void draw(gfx::Canvas& canvas, const gfx::Rect& rect) override;
  bool drawsContent() const override { return true; }
  // One line, character by character, from `point` (the top-left of its first cell).
  virtual void drawLine(const LineInfo& line, const gfx::Font& font, gfx::Point point, gfx::Canvas& canvas);
  // The dashed underline of the line at `point`: 4 points below it, to the right margin.
  virtual void drawUnderLineAtPont(gfx::Point point, gfx::Canvas& canvas);

 private:
  void drawNativeAd(gfx::Canvas& canvas);

  std::shared_ptr<TextReader> textReader_;
  PageType type_ = PageType::Current;
  TextPage page_;
  bool bCanShowNativeAd_ = false;
  std::vector<gfx::Rect> adEffectFrameArray_;
  gfx::Image nativeIcon_;
  gfx::Image nativeImg_;
  std::string nativeTitle_;
  std::string nativeDesc_;
  std::weak_ptr<CustomTextViewDelegate> delegate_;
  bool isNextView_ = true;
};
