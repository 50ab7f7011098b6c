// The floor for start-up: an empty QMainWindow, shown, its first paint reported by the
// same preloaded probe as Quendra's.
// With --text it shows one line of text, which is what loads the font system.
#include <QApplication>
#include <QLabel>
#include <QMainWindow>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QMainWindow window;
    window.resize(702, 681);
    if (app.arguments().contains(QStringLiteral("--text")))
        window.setCentralWidget(new QLabel(QStringLiteral("Quendra"), &window));
    window.show();
    return QApplication::exec();
}
