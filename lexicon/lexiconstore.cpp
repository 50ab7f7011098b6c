#include "lexiconstore.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QAtomicInt>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <cerrno>

namespace {

QAtomicInt g_connectionSerial;

bool writeAll(int fd, const char* data, qint64 size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size_t(size));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= n;
    }
    return true;
}

}  // namespace

LexiconStore::LexiconStore(QString imagePath)
    : m_image(std::move(imagePath)),
      m_connection(
          QStringLiteral("quendra-lexicon-%1").arg(g_connectionSerial.fetchAndAddRelaxed(1))) {}

LexiconStore::~LexiconStore() {
    disconnect();
    if (m_lockFd >= 0) ::close(m_lockFd);
}

LexiconStore::Result LexiconStore::writeOut(const QString& dir) {
    QFile image(m_image);
    if (!image.open(QIODevice::ReadOnly)) return Result::ImageUnreadable;

    m_path = QDir::toNativeSeparators(QDir(dir).filePath(QLatin1String(kFileName)));
    // No O_TRUNC: the file may belong to another running copy until the lock says otherwise.
    const int fd =
        ::open(QFile::encodeName(m_path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return Result::WriteFailed;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::ftruncate(fd, 0) != 0) {
        ::close(fd);
        return Result::WriteFailed;
    }
    m_lockFd = fd;

    QByteArray chunk;
    while (!image.atEnd()) {
        chunk = image.read(1 << 16);
        if (chunk.isEmpty() && image.error() != QFileDevice::NoError)
            return Result::ImageUnreadable;
        if (!writeAll(fd, chunk.constData(), chunk.size())) return Result::WriteFailed;
    }
    return Result::Ok;
}

LexiconStore::Result LexiconStore::connect() {
    if (m_path.isEmpty() || !QFileInfo::exists(m_path)) return Result::FileMissing;

    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    db.setDatabaseName(m_path);
    // A file held by someone else must fail at once, not after Qt's default five seconds.
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"));
    if (!db.open()) return Result::OpenFailed;

    static const char* const pragmas[] = {
        "PRAGMA cache_size = 500",   "PRAGMA locking_mode = EXCLUSIVE", "PRAGMA synchronous = OFF",
        "PRAGMA journal_mode = OFF", "PRAGMA foreign_keys = ON",
    };
    for (const char* sql : pragmas) {
        QSqlQuery q(db);
        if (!q.exec(QLatin1String(sql))) {
            q.finish();
            db.close();
            return Result::OpenFailed;
        }
        q.finish();
    }
    // journal_mode reads the header; the schema read proves the file really is a database.
    QSqlQuery probe(db);
    if (!probe.exec(QStringLiteral("SELECT count(*) FROM sqlite_master")) || !probe.next()) {
        probe.finish();
        db.close();
        return Result::OpenFailed;
    }
    return Result::Ok;
}

void LexiconStore::disconnect() {
    if (!QSqlDatabase::contains(m_connection)) return;
    {
        QSqlDatabase db = QSqlDatabase::database(m_connection, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_connection);
}

void LexiconStore::removeFile() {
    if (m_lockFd < 0) return;
    // Unlink while the lock is still held so no other copy can have taken the name over.
    QFile::remove(m_path);
    ::close(m_lockFd);
    m_lockFd = -1;
}

QSqlDatabase LexiconStore::database() const {
    return QSqlDatabase::database(m_connection, false);
}

bool LexiconStore::isConnected() const {
    return QSqlDatabase::contains(m_connection) && database().isOpen();
}

QString LexiconStore::message(Result r) {
    switch (r) {
        case Result::ImageUnreadable:
            return QStringLiteral("Hiba történt - 1 !");
        case Result::WriteFailed:
            return QStringLiteral("Hiba történt - 2 !");
        case Result::FileMissing:
            return QStringLiteral("Nem található az adatállomány !");
        case Result::OpenFailed:
            return QStringLiteral("Adatállomány nem nyitható meg !");
        case Result::QueryFailed:
            return QStringLiteral("Lekérdezés nem hajtható végre !");
        case Result::Ok:
            break;
    }
    return QString();
}
