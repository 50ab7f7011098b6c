// The floor for start-up: an empty QMainWindow, shown, reporting its first paint like Quendra.
// With --text it shows one line of text, which is what loads the font system.
#include <QApplication>
#include <QLabel>
#include <QMainWindow>

#include "firstpaint.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QMainWindow window;
    window.resize(702, 681);
    if (app.arguments().contains(QStringLiteral("--text")))
        window.setCentralWidget(new QLabel(QStringLiteral("Quendra"), &window));
    new FirstPaintProbe(&window);
    window.show();
    return QApplication::exec();
}
