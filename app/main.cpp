#include <QApplication>
#include <QFont>
#include <QIcon>
#include <QStyleFactory>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "errorbox.h"
#include "localization.h"
#include "settings.h"
#include "settingserror.h"
#include "tform1.h"

int main(int argc, char* argv[]) {
    // A server that vanishes must not kill the program through a write on its dead socket.
    std::signal(SIGPIPE, SIG_IGN);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quendra"));
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    installQtHungarian(app);
    // The small icon only: decoding the large one cost a tenth of the start-up.
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/quendra-48.png")));
    // The window's fonts are the classic Windows ones; where they are missing, name the
    // stand-ins directly instead of letting every lookup search for a fallback.
    const QStringList sans = {QStringLiteral("DejaVu Sans"), QStringLiteral("Liberation Sans"),
                              QStringLiteral("Noto Sans")};
    QFont::insertSubstitutions(QStringLiteral("Tahoma"), sans);
    QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"), sans);

    // A settings file that cannot be used ends the program before the working directory is
    // touched: guessing around it could send the password to the wrong place.
    Settings settings;
    try {
        QStringList warnings;
        settings = Settings::load(&warnings);
        for (const QString& w : warnings)
            std::fprintf(stderr, "Quendra: %s\n", w.toLocal8Bit().constData());
    } catch (const SettingsError& e) {
        std::fprintf(stderr, "Quendra: %s\n", e.text().toLocal8Bit().constData());
        ErrorBox::show(nullptr, e.text());
        return 1;
    }

    TForm1 form(settings);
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
