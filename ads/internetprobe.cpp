#include "internetprobe.h"

#include <QHostAddress>
#include <QHostInfo>
#include <QTcpSocket>

bool InternetProbe::check() {
    if (m_params.host.isEmpty()) return false;
    QHostAddress address;
    if (!address.setAddress(m_params.host)) {
        const QHostInfo info = QHostInfo::fromName(m_params.host);
        for (const QHostAddress& a : info.addresses()) {
            if (a.protocol() == QAbstractSocket::IPv4Protocol) {
                address = a;
                break;
            }
        }
    }
    if (address.isNull() || address.protocol() != QAbstractSocket::IPv4Protocol) return false;
    QTcpSocket socket;
    socket.connectToHost(address, quint16(m_params.port));
    const bool connected = socket.waitForConnected(m_params.timeoutMs);
    socket.abort();
    return connected;
}
