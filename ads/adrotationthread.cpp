#include "adrotationthread.h"

AdRotationThread::AdRotationThread(AdServerParams server, ProbeParams probe, QObject* parent,
                                   AdServerRotation::Clock clock, AdServerRotation::Uniform uniform)
    : QObject(parent),
      m_thread(new QThread),
      m_worker(new AdRotationWorker(std::move(server), std::move(probe), std::move(clock),
                                    std::move(uniform))) {
    qRegisterMetaType<RotationResult>();
    m_thread->setObjectName(QStringLiteral("quendra-ads"));
    m_worker->moveToThread(m_thread);
    connect(m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    connect(m_worker, &AdRotationWorker::rotated, this, &AdRotationThread::finished,
            Qt::QueuedConnection);
    m_thread->start();
}

AdRotationThread::~AdRotationThread() {
    if (!m_stopped) shutdown();
    if (m_abandoned) return;  // the thread is still blocked; the process ends without it
    delete m_thread;
}

void AdRotationThread::request() {
    if (m_stopped) return;
    if (m_busy) {
        m_pending = true;
        return;
    }
    m_busy = true;
    QMetaObject::invokeMethod(m_worker, &AdRotationWorker::rotate, Qt::QueuedConnection);
}

void AdRotationThread::finished(const RotationResult& result) {
    m_busy = false;
    if (m_stopped) return;
    Q_EMIT rotated(result);
    if (m_pending) {
        m_pending = false;
        request();
    }
}

bool AdRotationThread::shutdown(int waitMs) {
    if (m_stopped) return !m_abandoned;
    m_stopped = true;
    QMetaObject::invokeMethod(m_worker, &AdRotationWorker::close, Qt::QueuedConnection);
    m_thread->quit();
    if (m_thread->wait(QDeadlineTimer(waitMs))) {
        m_worker = nullptr;  // deleted with the thread's end
        return true;
    }
    m_abandoned = true;
    // Should the call ever return, the thread cleans up after itself.
    connect(m_thread, &QThread::finished, m_thread, &QObject::deleteLater);
    return false;
}
