#pragma once

// What an advertisement server link cost, counted for the tests and the bench.
#include "adlinkmeter.h"

// Counts what the link reports, from the moment it is attached (AdServerLink::setMeter). One
// meter may serve several links on one thread, and then holds their sums. Its figures are read
// between calls on the link: each call reports its bytes as it ends.
class CountingMeter : public AdLinkMeter {
public:
    CountingMeter() = default;

    int probesMade() const { return m_probes; }
    // Attempts to connect, the quiet ones included.
    int connectsMade() const { return m_connects; }
    // Connections made again, quietly, after the old one had died while idle.
    int quietReconnects() const { return m_quietReconnects; }
    // Requests that waited for an answer from the server, connections' set-up included.
    long long roundTrips() const { return m_roundTrips; }
    // Count transactions run again after the server rolled them back (1213).
    long long countRetries() const { return m_countRetries; }
    // Schedule rows the server sent in the last refresh, passing or not.
    long long lastRowsRead() const { return m_lastRowsRead; }
    long long bytesSent() const { return m_bytesSent; }
    long long bytesReceived() const { return m_bytesReceived; }

    // Every schedule row on the wire, judged on the client alone; from the next connection on.
    void setWholeSchedule(bool whole) { m_wholeSchedule = whole; }

    void probeMade() noexcept override;
    void connectMade() noexcept override;
    void quietReconnect() noexcept override;
    void roundTrip() noexcept override;
    void countRetry() noexcept override;
    void scheduleRowsRead(long long rows) noexcept override;
    void wireBytes(long long sent, long long received) noexcept override;
    bool wholeSchedule() const noexcept override;

private:
    int m_probes = 0;
    int m_connects = 0;
    int m_quietReconnects = 0;
    long long m_roundTrips = 0;
    long long m_countRetries = 0;
    long long m_lastRowsRead = 0;
    long long m_bytesSent = 0;
    long long m_bytesReceived = 0;
    bool m_wholeSchedule = false;
};
