#pragma once

#include <QObject>

// For start-up measurements only: loaded into the unchanged program with LD_PRELOAD (the
// quendra-firstpaint module), it prints "first-paint <CLOCK_MONOTONIC nanoseconds>" once the
// first window's first paint pass is complete and ends the process. The program carries no
// hook for it.
class FirstPaintProbe : public QObject {
public:
    FirstPaintProbe();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool m_seen = false;
};
