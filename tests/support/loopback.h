#pragma once

// Loopback stand-ins for the network, shared by the tests and the bench: Qt Network only.
// Stands in for the Internet host of the probe: a loopback port that accepts every connection
// (on its own thread, so it keeps accepting while the test blocks) and closes it at once.
class ProbeHost {
public:
    ProbeHost();
    ~ProbeHost();
    int port() const { return m_port; }

private:
    class QThread* m_thread = nullptr;
    class QTcpServer* m_server = nullptr;
    int m_port = 0;
};

// A port on 127.0.0.1 where nothing listens.
int closedPort();
