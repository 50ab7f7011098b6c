#include "loopback.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

ProbeHost::ProbeHost() : m_thread(new QThread) {
    m_thread->start();
    m_server = new QTcpServer;
    m_server->moveToThread(m_thread);
    QTcpServer* server = m_server;
    QMetaObject::invokeMethod(
        m_server,
        [server, this] {
            server->setMaxPendingConnections(1000);
            server->listen(QHostAddress::LocalHost);
            QObject::connect(server, &QTcpServer::newConnection, server, [server] {
                while (QTcpSocket* s = server->nextPendingConnection()) {
                    s->abort();
                    s->deleteLater();
                }
            });
            m_port = server->serverPort();
        },
        Qt::BlockingQueuedConnection);
}

ProbeHost::~ProbeHost() {
    QMetaObject::invokeMethod(
        m_server, [this] { delete m_server; }, Qt::BlockingQueuedConnection);
    m_thread->quit();
    m_thread->wait();
    delete m_thread;
}

int closedPort() {
    QTcpServer s;
    s.listen(QHostAddress::LocalHost);
    return s.serverPort();  // closed again when s goes
}
