#include "adrotationworker.h"

AdRotationWorker::AdRotationWorker(AdServerParams server, ProbeParams probe,
                                   AdServerRotation::Clock clock, AdServerRotation::Uniform uniform)
    : m_rotation(std::make_unique<AdServerRotation>(std::move(server), std::move(probe),
                                                    std::move(clock), std::move(uniform))) {}

AdRotationWorker::~AdRotationWorker() = default;

void AdRotationWorker::rotate() {
    if (!m_rotation) return;  // closed
    Q_EMIT rotated(m_rotation->rotate());
}

void AdRotationWorker::close() {
    m_rotation.reset();
}
