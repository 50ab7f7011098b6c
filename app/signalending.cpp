#include "signalending.h"

#include <fcntl.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "lexiconstore.h"

const int SignalEnding::kSignals[3] = {SIGTERM, SIGHUP, SIGINT};

namespace {

int g_pipe[2] = {-1, -1};

extern "C" void noteSignal(int signal) {
    const int saved = errno;
    const unsigned char number = static_cast<unsigned char>(signal);
    // A full pipe already holds an ending; nothing is lost by dropping this one.
    [[maybe_unused]] const ssize_t written = ::write(g_pipe[1], &number, 1);
    errno = saved;
}

extern "C" void removeLexiconAtExit() {
    LexiconStore::removeHeldFilesAtExit();
}

QtMessageHandler g_previousHandler = nullptr;

// Qt's X11 layer says this, then calls exit(1) from inside the event loop. The exit handlers
// that follow can crash over a half-torn application (status 139 was seen), some of them
// before ours: so the file goes here, and the process ends here, as Qt was about to.
void watchForLostDisplay(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (g_previousHandler)
        g_previousHandler(type, context, text);
    else
        std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    if (type == QtWarningMsg && text.startsWith(QLatin1String("The X11 connection broke"))) {
        LexiconStore::removeHeldFilesAtExit();
        std::fflush(nullptr);
        std::_Exit(1);
    }
}

}  // namespace

SignalEnding::SignalEnding(std::function<void(int status)> ending, QObject* parent)
    : QObject(parent), m_ending(std::move(ending)) {
    // Registered once per process: the handler does nothing when no store holds a file, as
    // after the normal exit order.
    static const bool atExit = std::atexit(removeLexiconAtExit) == 0;
    Q_UNUSED(atExit);
    g_previousHandler = qInstallMessageHandler(watchForLostDisplay);

    if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        g_pipe[0] = g_pipe[1] = -1;
        return;  // the signals keep their default: the program ends as it did before
    }
    m_notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &SignalEnding::readSignal);

    struct sigaction action {};
    action.sa_handler = noteSignal;
    sigemptyset(&action.sa_mask);
    // Restarted, so that no call elsewhere in the program sees EINTR because of an ending.
    action.sa_flags = SA_RESTART;
    for (int signal : kSignals) ::sigaction(signal, &action, nullptr);
}

SignalEnding::~SignalEnding() {
    qInstallMessageHandler(g_previousHandler);
    if (g_pipe[0] < 0) return;
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (int signal : kSignals) ::sigaction(signal, &action, nullptr);
    ::close(g_pipe[0]);
    ::close(g_pipe[1]);
    g_pipe[0] = g_pipe[1] = -1;
}

void SignalEnding::readSignal() {
    unsigned char number = 0;
    ssize_t n = 0;
    unsigned char first = 0;
    while ((n = ::read(g_pipe[0], &number, 1)) == 1)
        if (!first) first = number;
    if (!first || m_ended) return;
    // A second signal while the exit order runs changes nothing: it is already ending.
    m_ended = true;
    m_ending(128 + first);
}
