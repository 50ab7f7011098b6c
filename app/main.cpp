#include <QApplication>
#include <QFont>
#include <QIcon>
#include <QStyleFactory>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "commandline.h"
#include "errorbox.h"
#include "instancelink.h"
#include "localization.h"
#include "settings.h"
#include "settingserror.h"
#include "signalending.h"
#include "tform1.h"

int main(int argc, char* argv[]) {
    // A server that vanishes must not kill the program through a write on its dead socket.
    std::signal(SIGPIPE, SIG_IGN);
    // Help and version answer before any window: also on a terminal without a display.
    QStringList args;
    for (int i = 0; i < argc; ++i) args << QString::fromLocal8Bit(argv[i]);
    const CommandLine line = CommandLine::parse(args);
    switch (line.action) {
        case CommandLine::Action::Help:
            std::fputs(CommandLine::helpText().toLocal8Bit().constData(), stdout);
            return 0;
        case CommandLine::Action::Version:
            std::fputs(CommandLine::versionText().toLocal8Bit().constData(), stdout);
            return 0;
        case CommandLine::Action::Wrong:
            std::fprintf(stderr, "Quendra: %s\nSúgó: quendra --help\n",
                         line.problem.toLocal8Bit().constData());
            return 2;
        case CommandLine::Action::Run:
            break;
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quendra"));
    QApplication::setApplicationVersion(CommandLine::version());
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

    // A copy already running in this directory takes the request; this one never touches the
    // lexicon file.
    if (InstanceLink::handOver(line)) return 0;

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
    SignalEnding ending([&form](int status) { form.endWithoutQuestion(status); });
    // The start-up work runs before the window is shown; a failed step has shown its message.
    if (!form.start()) return 1;
    if (line.hasText) form.searchFor(line.text, line.forgiving);
    InstanceLink link;
    QObject::connect(&link, &InstanceLink::requested, &form,
                     [&form](bool hasText, const QString& text, bool forgiving) {
                         form.raiseToFront();
                         if (hasText) form.searchFor(text, forgiving);
                     });
    if (!link.listen())
        std::fprintf(stderr, "Quendra: %s\n",
                     QStringLiteral("a második indítás nem tudja átadni a keresést")
                         .toLocal8Bit()
                         .constData());
    form.show();
    const int status = QApplication::exec();
    if (form.adWorkerAbandoned()) {
        // The advertisement worker is blocked in a network call that cannot be interrupted;
        // the lexicon is already closed and its file removed. End without waiting for it.
        std::fflush(nullptr);
        std::_Exit(status);
    }
    return status;
}
