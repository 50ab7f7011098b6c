#pragma once

#include <QObject>
#include <QThread>
#include <memory>

#include "adrotationworker.h"

// Runs rotations on a worker thread that owns the server connection, so that probes, connects
// and queries never stall the window. Rotations never overlap: a request made while one runs is
// remembered (once) and started when it finishes.
class AdRotationThread : public QObject {
    Q_OBJECT
public:
    AdRotationThread(AdServerParams server, ProbeParams probe, QObject* parent = nullptr,
                     AdServerRotation::Clock clock = nullptr,
                     AdServerRotation::Uniform uniform = nullptr);
    ~AdRotationThread() override;

    void request();
    bool busy() const { return m_busy; }

    // Closes the tables and the connection on the worker and ends it, waiting at most `waitMs`.
    // False when the worker is stuck (a connect or a stalled server); it is then left behind
    // and the process must not wait for it.
    bool shutdown(int waitMs = kShutdownWaitMs);

    // How long the exit waits for the worker: the window must be gone at once after "Igen", and
    // a worker not done by then is blocked in a network call that no wait would end.
    static constexpr int kShutdownWaitMs = 700;
    bool abandoned() const { return m_abandoned; }

Q_SIGNALS:
    void rotated(const RotationResult& result);

private:
    void finished(const RotationResult& result);

    QThread* m_thread;
    AdRotationWorker* m_worker;
    bool m_busy = false;
    bool m_pending = false;
    bool m_stopped = false;
    bool m_abandoned = false;
};
