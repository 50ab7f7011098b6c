#include "adrotator.h"

AdWorker::AdWorker(AdServerParams server, ProbeParams probe, AdRotation::Clock clock,
                   AdRotation::Uniform uniform)
    : m_server(std::move(server)),
      m_probe(std::move(probe)),
      m_clock(std::move(clock)),
      m_uniform(std::move(uniform)) {}

AdWorker::~AdWorker() = default;

void AdWorker::rotate() {
    RotationResult result;
    // An exception must not leave the worker's event loop: it would end the process.
    try {
        if (!m_rotation)
            m_rotation = std::make_unique<AdRotation>(m_server, m_probe, m_clock, m_uniform);
        result = m_rotation->rotate();
    } catch (const std::exception& e) {
        result = RotationResult();
        result.error = QString::fromStdString(e.what());
    } catch (...) {
        result = RotationResult();
        result.error = QStringLiteral("unexpected error on the advertisement worker");
    }
    Q_EMIT rotated(result);
}

void AdWorker::close() {
    m_rotation.reset();
}

AdRotator::AdRotator(AdServerParams server, ProbeParams probe, QObject* parent,
                     AdRotation::Clock clock, AdRotation::Uniform uniform)
    : QObject(parent),
      m_thread(new QThread),
      m_worker(
          new AdWorker(std::move(server), std::move(probe), std::move(clock), std::move(uniform))) {
    qRegisterMetaType<RotationResult>();
    m_thread->setObjectName(QStringLiteral("quendra-ads"));
    m_worker->moveToThread(m_thread);
    connect(m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    connect(m_worker, &AdWorker::rotated, this, &AdRotator::finished, Qt::QueuedConnection);
    m_thread->start();
}

AdRotator::~AdRotator() {
    if (!m_stopped) shutdown();
    if (m_abandoned) return;  // the thread is still blocked; the process ends without it
    delete m_thread;
}

void AdRotator::request() {
    if (m_stopped) return;
    if (m_busy) {
        m_pending = true;
        return;
    }
    m_busy = true;
    QMetaObject::invokeMethod(m_worker, &AdWorker::rotate, Qt::QueuedConnection);
}

void AdRotator::finished(const RotationResult& result) {
    m_busy = false;
    if (m_stopped) return;
    Q_EMIT rotated(result);
    if (m_pending) {
        m_pending = false;
        request();
    }
}

bool AdRotator::shutdown(int waitMs) {
    if (m_stopped) return !m_abandoned;
    m_stopped = true;
    QMetaObject::invokeMethod(m_worker, &AdWorker::close, Qt::QueuedConnection);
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
