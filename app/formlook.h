#pragma once

#include <array>

class QLabel;
class QMainWindow;
class QStatusBar;
namespace Ui {
class TForm1;
class AboutPage;
}  // namespace Ui

// What the Designer forms cannot declare: fonts sized in pixels, and the sizes measured from
// them (grid rows and columns, labels fitted to their bold text), plus the status bar's two
// sunken panels.
namespace FormLook {

void mainWindow(QMainWindow* window, Ui::TForm1& ui);
void aboutPage(Ui::AboutPage& ui);
// Panel 0 takes hints, panel 1 the clock.
std::array<QLabel*, 2> statusPanels(QStatusBar* bar);

}  // namespace FormLook
