#pragma once

#include <QObject>
#include <memory>

#include "adserverrotation.h"

// The rotation's side of AdRotationThread: lives on the worker thread, owns the server
// rotation (and with it the connection) and reports each rotation by a signal.
class AdRotationWorker : public QObject {
    Q_OBJECT
public:
    AdRotationWorker(AdServerParams server, ProbeParams probe, AdServerRotation::Clock clock,
                     AdServerRotation::Uniform uniform);
    ~AdRotationWorker() override;

public Q_SLOTS:
    void rotate();
    void close();

Q_SIGNALS:
    void rotated(const RotationResult& result);

private:
    // Holds no thread-bound state until its first rotation connects, so it may be made on the
    // GUI thread and used on the worker.
    std::unique_ptr<AdServerRotation> m_rotation;
};

Q_DECLARE_METATYPE(RotationResult)
