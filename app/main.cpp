#include <QApplication>
#include <QStyleFactory>

#include "localization.h"
#include "settings.h"
#include "tform1.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quendra"));
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    installQtHungarian(app);

    TForm1 form(Settings::load());
    form.show();  // runs the start-up work before the window appears
    if (form.startupFailed()) return 1;
    return QApplication::exec();
}
