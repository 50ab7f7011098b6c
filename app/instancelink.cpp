#include "instancelink.h"

#include <unistd.h>

#include <QCryptographicHash>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>

#include "commandline.h"

namespace {

constexpr quint32 kMagic = 0x514e4431;  // "QND1"
// A request is a search text; anything larger is not one of ours.
constexpr qint64 kMaxRequest = 64 * 1024;
constexpr char kTaken = 'K';

}  // namespace

InstanceLink::InstanceLink(QObject* parent) : QObject(parent), m_server(new QLocalServer(this)) {
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &InstanceLink::take);
}

InstanceLink::~InstanceLink() = default;

QString InstanceLink::serverName() {
    const QByteArray dir = QFile::encodeName(QDir::currentPath());
    const QString id = QString::fromLatin1(
        QCryptographicHash::hash(dir, QCryptographicHash::Sha256).toHex().left(24));
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir(runtime).exists())
        return QDir(runtime).filePath(QStringLiteral("quendra-") + id);
    return QDir(QDir::tempPath()).filePath(QStringLiteral("quendra-%1-%2").arg(::getuid()).arg(id));
}

bool InstanceLink::handOver(const CommandLine& request, int waitMs) {
    QLocalSocket socket;
    socket.connectToServer(serverName());
    if (!socket.waitForConnected(waitMs)) return false;
    QByteArray message;
    QDataStream out(&message, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_0);
    out << kMagic << request.hasText << request.text << request.forgiving;
    socket.write(message);
    if (!socket.waitForBytesWritten(waitMs)) return false;
    // Taken only when the running copy says so: a copy that hangs has not taken it.
    while (socket.bytesAvailable() < 1)
        if (!socket.waitForReadyRead(waitMs)) return false;
    char answer = 0;
    return socket.getChar(&answer) && answer == kTaken;
}

bool InstanceLink::listen() {
    QLocalServer::removeServer(serverName());
    return m_server->listen(serverName());
}

void InstanceLink::take() {
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (socket->bytesAvailable() > kMaxRequest) return socket->abort();
            QDataStream in(socket);
            in.setVersion(QDataStream::Qt_6_0);
            in.startTransaction();
            quint32 magic = 0;
            bool hasText = false;
            QString text;
            bool forgiving = false;
            in >> magic >> hasText >> text >> forgiving;
            if (!in.commitTransaction()) return;  // the rest is still on its way
            if (magic != kMagic) return socket->abort();
            socket->putChar(kTaken);
            socket->flush();
            Q_EMIT requested(hasText, text, forgiving);
        });
    }
}
