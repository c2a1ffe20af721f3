#include "server/about_window.hpp"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Return_Button.H>
#include <FL/Fl_Window.H>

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

Fl_Box* label(int x, int y, int w, int h, const char* text, Fl_Font font = FL_HELVETICA, int size = 12) {
  auto* box = new Fl_Box(x, y, w, h, text);
  box->labelfont(font);
  box->labelsize(size);
  box->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
  return box;
}

void bevel(int x, int y) {
  auto* line = new Fl_Box(FL_THIN_DOWN_FRAME, x, y, 313, 2, nullptr);
  (void)line;
}

}  // namespace

AboutWindow::AboutWindow() {
  window_ = std::make_unique<Fl_Window>((Fl::w() - kWidth) / 2, (Fl::h() - kHeight) / 2, kWidth, kHeight, "VARNIK");
  window_->labelfont(FL_HELVETICA);
  window_->labelsize(11);
  productName_ = label(8, 21, 200, 18, "\"  Ostrel Ltd. - VARNIK Server\"", FL_TIMES_BOLD_ITALIC, 15);
  lbVers_ = label(214, 23, 76, 15, "Version 1.00 ");
  lbBuildNumb_ = label(290, 23, 35, 15, ".002", FL_HELVETICA_BOLD);
  label(68, 79, 250, 15, "For questions and additional information:");
  bevel(8, 125);
  bevel(8, 51);
  label(8, 151, 145, 15, "VARNIK automation server");
  ok_ = new Fl_Return_Button(221, 144, 100, 28, "OK");
  ok_->callback([](Fl_Widget*, void* self) { static_cast<AboutWindow*>(self)->hide(); }, this);
  window_->end();
  // The close box hides the window; the process goes on.
  window_->callback([](Fl_Widget*, void* self) { static_cast<AboutWindow*>(self)->hide(); }, this);
}

AboutWindow::~AboutWindow() = default;

void AboutWindow::show() {
  versionText_ = versionCaption();
  buildText_ = buildCaption();
  lbVers_->label(versionText_.c_str());
  lbBuildNumb_->label(buildText_.c_str());
  window_->show();
  window_->redraw();
}

void AboutWindow::hide() { window_->hide(); }
bool AboutWindow::visible() const { return window_->shown() && window_->visible(); }
const char* AboutWindow::versionLabel() const { return lbVers_->label(); }
const char* AboutWindow::buildLabel() const { return lbBuildNumb_->label(); }

}  // namespace varnik::server
