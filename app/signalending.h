#pragma once

#include <QObject>
#include <functional>

class QSocketNotifier;

// Endings that do not come through the window: the system asks the program to end (SIGTERM at
// shutdown or from `kill`, SIGHUP when the session or terminal goes, SIGINT from Ctrl+C), or
// the display goes away (a logout, `xdotool windowkill`).
//
// A signal only writes its number into a pipe (the one thing a handler may safely do); the
// event loop reads it and runs `ending`, which is to take the program through its normal exit
// order without the question and end the loop with the status it is given (128 + the signal's
// number, as a shell reports it).
//
// A lost display ends the process inside Qt: it warns "The X11 connection broke" and calls
// exit(1) from the event loop, where no window code runs again. The warning is watched for:
// the lexicon file the store still holds is removed (LexiconStore::removeHeldFilesAtExit) and
// the process ends with status 1 at once. Any other exit() mid-run removes it from an exit
// handler.
//
// SIGKILL cannot be caught: the file then stays, and the next start writes over it.
// One at a time per process.
class SignalEnding : public QObject {
    Q_OBJECT
public:
    explicit SignalEnding(std::function<void(int status)> ending, QObject* parent = nullptr);
    ~SignalEnding() override;
    SignalEnding(const SignalEnding&) = delete;
    SignalEnding& operator=(const SignalEnding&) = delete;

    // The signals handled, in the order above.
    static const int kSignals[3];

private:
    void readSignal();

    std::function<void(int)> m_ending;
    QSocketNotifier* m_notifier = nullptr;
    bool m_ended = false;
};
