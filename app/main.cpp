#include <QApplication>
#include <QLibraryInfo>
#include <QStyleFactory>
#include <QTranslator>

#include "settings.h"
#include "tform1.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quendra"));
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));

    // Qt's own buttons (OK, Igen, Nem) speak Hungarian like the rest of the window.
    QTranslator qtHungarian;
    if (qtHungarian.load(QStringLiteral("qtbase_hu"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtHungarian);

    TForm1 form(Settings::load());
    form.show();
    if (form.startupFailed()) return 1;
    return QApplication::exec();
}
