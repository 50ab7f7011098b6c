#include <csignal>
#include <cstdio>
#include <cstdlib>

#include <QApplication>
#include <QIcon>
#include <QStyleFactory>

#include "firstpaint.h"
#include "localization.h"
#include "settings.h"
#include "tform1.h"

int main(int argc, char* argv[]) {
    // A server that vanishes must not kill the program through a write on its dead socket.
    std::signal(SIGPIPE, SIG_IGN);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quendra"));
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    installQtHungarian(app);
    QIcon icon(QStringLiteral(":/icons/quendra-256.png"));
    icon.addFile(QStringLiteral(":/icons/quendra-48.png"));
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("org.quendra.Quendra"), icon));

    TForm1 form(Settings::load());
    if (FirstPaintProbe::requested()) new FirstPaintProbe(&form);
    form.show();  // runs the start-up work before the window appears
    if (form.startupFailed()) return 1;
    const int status = QApplication::exec();
    if (form.adWorkerAbandoned()) {
        // The advertisement worker is blocked in a network call that cannot be interrupted;
        // the lexicon is already closed and its file removed. End without waiting for it.
        std::fflush(nullptr);
        std::_Exit(status);
    }
    return status;
}
