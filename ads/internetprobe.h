#pragma once

#include <QString>

// Whether the Internet can be reached: a TCP connection to a well-known host, opened and closed
// at once. Blocking; it belongs on a worker thread.
struct ProbeParams {
    QString host;
    int port = 80;
    int timeoutMs = 2000;
};

class InternetProbe {
public:
    explicit InternetProbe(ProbeParams params) : m_params(std::move(params)) {}
    // Resolves the host to IPv4 addresses, connects to the first within the time-out,
    // disconnects. Any failure (no name, refused, unreachable, time-out) is false.
    bool check();

private:
    ProbeParams m_params;
};
