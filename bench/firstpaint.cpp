#include "firstpaint.h"

#include <time.h>

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <cstdlib>

// Watches every widget: the window itself may never get a paint event of its own when its
// children cover it. The first window painted is the one measured: a program that starts
// normally shows nothing before its main window.
FirstPaintProbe::FirstPaintProbe() : QObject(QCoreApplication::instance()) {
    QCoreApplication::instance()->installEventFilter(this);
}

bool FirstPaintProbe::eventFilter(QObject* watched, QEvent* event) {
    if (!m_seen && event->type() == QEvent::Paint && qobject_cast<QWidget*>(watched)) {
        // The first paint event opens the window's first paint pass; the stamp belongs after the
        // whole pass (every widget painted, the backing store flushed), which is over when
        // control is back in the event loop. Stamping here would leave out nearly all painting.
        m_seen = true;
        QTimer::singleShot(0, [] {
            timespec now{};
            clock_gettime(CLOCK_MONOTONIC, &now);
            std::printf("first-paint %lld\n",
                        static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
            std::fflush(stdout);
            std::_Exit(0);
        });
    }
    return QObject::eventFilter(watched, event);
}

namespace {
// Runs inside QApplication's constructor of whatever program this module is preloaded into.
void installProbe() {
    new FirstPaintProbe;
}
}  // namespace
Q_COREAPP_STARTUP_FUNCTION(installProbe)
