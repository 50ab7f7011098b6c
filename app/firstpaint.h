#pragma once

#include <QObject>

// For start-up measurements only (QUENDRA_BENCH_FIRST_PAINT set): on the first paint of the
// watched window, prints "first-paint <CLOCK_MONOTONIC nanoseconds>" once that paint pass is
// complete and ends the process.
class FirstPaintProbe : public QObject {
public:
    static bool requested();
    explicit FirstPaintProbe(QObject* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QObject* m_window;
    bool m_seen = false;
};
