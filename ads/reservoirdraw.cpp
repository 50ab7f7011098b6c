#include "reservoirdraw.h"

ReservoirDraw::ReservoirDraw(int previous, Uniform uniform)
    : m_previous(previous), m_uniform(std::move(uniform)) {}

void ReservoirDraw::offer(qlonglong azon) {
    const int ordinal = ++m_count;
    // The i-th row replaces the kept one with probability 1/i: each of the first n rows is then
    // kept with probability 1/n.
    if (m_uniform(ordinal) == 1) m_any = {ordinal, azon};
    if (ordinal == m_previous) return;
    ++m_otherCount;
    if (m_uniform(m_otherCount) == 1) m_others = {ordinal, azon};
}

int ReservoirDraw::pick() const {
    return chosen().ordinal;
}

qlonglong ReservoirDraw::azon() const {
    return chosen().azon;
}
