// The floor for start-up: an empty QMainWindow, shown, reporting its first paint like Quendra.
#include <QApplication>
#include <QMainWindow>

#include "firstpaint.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QMainWindow window;
    window.resize(702, 681);
    new FirstPaintProbe(&window);
    window.show();
    return QApplication::exec();
}
