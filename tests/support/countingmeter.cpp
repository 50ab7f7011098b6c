#include "countingmeter.h"

void CountingMeter::probeMade() noexcept {
    ++m_probes;
}

void CountingMeter::connectMade() noexcept {
    ++m_connects;
}

void CountingMeter::quietReconnect() noexcept {
    ++m_quietReconnects;
}

void CountingMeter::roundTrip() noexcept {
    ++m_roundTrips;
}

void CountingMeter::countRetry() noexcept {
    ++m_countRetries;
}

void CountingMeter::scheduleRowsRead(long long rows) noexcept {
    m_lastRowsRead = rows;
}

void CountingMeter::wireBytes(long long sent, long long received) noexcept {
    m_bytesSent += sent;
    m_bytesReceived += received;
}

bool CountingMeter::wholeSchedule() const noexcept {
    return m_wholeSchedule;
}
