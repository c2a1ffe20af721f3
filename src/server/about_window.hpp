// The about window of the server: caption "VARNIK", 327 x 180, the product name, the version
// and build labels, a line for questions and the OK button. Each label is as large as its text
// in the font it is drawn with, and the window grows when a row of them needs more room. It
// is made hidden and only shown on "About..."; OK and the close box hide it again.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>

#include "legacy/drivers/helpers.hpp"

class Fl_Box;
class Fl_Button;
class Fl_Window;

namespace varnik::server {

class AboutWindow {
 public:
  AboutWindow();
  ~AboutWindow();
  AboutWindow(const AboutWindow&) = delete;
  AboutWindow& operator=(const AboutWindow&) = delete;

  // Fills the version labels, then shows the window.
  void show();
  void hide();
  bool visible() const;

  const char* versionLabel() const;
  const char* buildLabel() const;
  Fl_Window& window() { return *window_; }
  Fl_Button& okButton() { return *ok_; }

 private:
  void layout();

  std::unique_ptr<Fl_Window> window_;
  Fl_Box* productName_ = nullptr;
  Fl_Box* lbVers_ = nullptr;
  Fl_Box* lbBuildNumb_ = nullptr;
  Fl_Box* comments_ = nullptr;
  Fl_Box* bottomLine_ = nullptr;
  std::array<Fl_Box*, 2> bevels_{};
  Fl_Button* ok_ = nullptr;
  std::string versionText_;
  std::string buildText_;
};

// "Version: " + major.minor.release, and "." + the build number, of the program's version
// information ("Version: " and "." alone without any).
std::string versionCaption(const std::optional<legacy::VersionNumbers>& info = legacy::programVersion());
std::string buildCaption(const std::optional<legacy::VersionNumbers>& info = legacy::programVersion());

}  // namespace varnik::server
