#include "server/about_window.hpp"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Return_Button.H>
#include <FL/Fl_Window.H>
#include <FL/fl_draw.H>

#include <algorithm>

#include "platform/text.hpp"

namespace varnik::server {

std::string versionCaption(const std::optional<legacy::VersionNumbers>& info) {
  std::int32_t major = 0, minor = 0, release = 0, build = 0;
  std::u16string text;
  legacy::GetFileVersion(info, major, minor, release, build, text);
  return "Version: " + platform::toUtf8(text);
}

std::string buildCaption(const std::optional<legacy::VersionNumbers>& info) {
  std::int32_t major = 0, minor = 0, release = 0, build = 0;
  std::u16string text;
  legacy::GetFileVersion(info, major, minor, release, build, text);
  return info ? "." + std::to_string(build) : ".";
}

namespace {

constexpr int kWidth = 327;
constexpr int kHeight = 180;
constexpr int kMargin = 8;        // between the window's edge and a label
constexpr int kGap = 6;           // between two widgets of one row
constexpr int kLabelInset = 3;    // FLTK draws a left-aligned label this far in from each side of its box
constexpr int kBevelWidth = 313;  // in the window's designed width, so 7 px from each edge
constexpr int kOkX = 221, kOkWidth = 100;
constexpr int kOkRightMargin = kWidth - kOkX - kOkWidth;

Fl_Box* label(int x, int y, int w, int h, const char* text, Fl_Font font = FL_HELVETICA, int size = 12) {
  auto* box = new Fl_Box(x, y, w, h, text);
  box->labelfont(font);
  box->labelsize(size);
  box->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
  return box;
}

Fl_Box* bevel(int x, int y) { return new Fl_Box(FL_THIN_DOWN_FRAME, x, y, kBevelWidth, 2, nullptr); }

// Makes the box as wide as its text is in the font it is drawn with (the advance or, for a
// slanted glyph reaching past it, the ink, whichever ends later) and at least as high as the
// text, keeping its place and its designed height where the text fits in that.
void fitToText(Fl_Box& box, int designedHeight) {
  fl_font(box.labelfont(), box.labelsize());
  int w = 0, h = 0;
  fl_measure(box.label(), w, h, 0);
  int dx = 0, dy = 0, inkW = 0, inkH = 0;
  fl_text_extents(box.label(), dx, dy, inkW, inkH);
  w = std::max(w, dx + inkW);
  box.size(w + 2 * kLabelInset, std::max(designedHeight, h));
}

int rightOf(const Fl_Widget& w) { return w.x() + w.w(); }

}  // namespace

AboutWindow::AboutWindow() {
  window_ = std::make_unique<Fl_Window>((Fl::w() - kWidth) / 2, (Fl::h() - kHeight) / 2, kWidth, kHeight, "VARNIK");
  window_->labelfont(FL_HELVETICA);
  window_->labelsize(11);
  productName_ = label(8, 21, 200, 18, "\"  Ostrel Ltd. - VARNIK Server\"", FL_TIMES_BOLD_ITALIC, 15);
  lbVers_ = label(214, 23, 76, 15, "Version 1.00 ");
  lbBuildNumb_ = label(290, 23, 35, 15, ".002", FL_HELVETICA_BOLD);
  comments_ = label(68, 79, 250, 15, "For questions and additional information:");
  bevels_[0] = bevel(8, 125);
  bevels_[1] = bevel(8, 51);
  bottomLine_ = label(8, 151, 145, 15, "VARNIK automation server");
  ok_ = new Fl_Return_Button(kOkX, 144, kOkWidth, 28, "OK");
  ok_->callback([](Fl_Widget*, void* self) { static_cast<AboutWindow*>(self)->hide(); }, this);
  window_->end();
  window_->resizable(nullptr);  // a wider window keeps its widgets' sizes; layout() places them
  // The close box hides the window; the process goes on.
  window_->callback([](Fl_Widget*, void* self) { static_cast<AboutWindow*>(self)->hide(); }, this);
  layout();
}

// Each label as wide as its text; the version and build labels follow the product name on
// its row, no nearer than where they were designed; the window grows to the widest row, with
// the lines across it and the OK button at its right edge.
void AboutWindow::layout() {
  fitToText(*productName_, 18);
  fitToText(*lbVers_, 15);
  fitToText(*lbBuildNumb_, 15);
  fitToText(*comments_, 15);
  fitToText(*bottomLine_, 15);
  lbVers_->position(std::max(214, rightOf(*productName_) + kGap), lbVers_->y());
  lbBuildNumb_->position(std::max(290, rightOf(*lbVers_)), lbBuildNumb_->y());
  const int width = std::max({kWidth, rightOf(*lbBuildNumb_) + kMargin, rightOf(*comments_) + kMargin,
                              rightOf(*bottomLine_) + kGap + kOkWidth + kOkRightMargin});
  for (Fl_Box* b : bevels_) b->size(kBevelWidth + width - kWidth, b->h());
  ok_->position(width - kOkWidth - kOkRightMargin, ok_->y());
  if (width != window_->w()) {
    if (window_->shown()) {
      window_->size(width, window_->h());
    } else {
      window_->resize((Fl::w() - width) / 2, window_->y(), width, window_->h());
    }
  }
}

AboutWindow::~AboutWindow() = default;

void AboutWindow::show() {
  versionText_ = versionCaption();
  buildText_ = buildCaption();
  lbVers_->label(versionText_.c_str());
  lbBuildNumb_->label(buildText_.c_str());
  layout();
  window_->show();
  window_->redraw();
}

void AboutWindow::hide() { window_->hide(); }
bool AboutWindow::visible() const { return window_->shown() && window_->visible(); }
const char* AboutWindow::versionLabel() const { return lbVers_->label(); }
const char* AboutWindow::buildLabel() const { return lbBuildNumb_->label(); }

}  // namespace varnik::server
