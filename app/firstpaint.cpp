#include "firstpaint.h"

#include <time.h>

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <cstdlib>

bool FirstPaintProbe::requested() {
    return qEnvironmentVariableIsSet("QUENDRA_BENCH_FIRST_PAINT");
}

// Watches every widget: the window itself may never get a paint event of its own when its
// children cover it.
FirstPaintProbe::FirstPaintProbe(QObject* window) : QObject(window), m_window(window) {
    QCoreApplication::instance()->installEventFilter(this);
}

bool FirstPaintProbe::eventFilter(QObject* watched, QEvent* event) {
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!m_seen && event->type() == QEvent::Paint && widget && widget->window() == m_window) {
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
