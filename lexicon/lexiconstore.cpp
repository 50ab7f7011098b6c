#include "lexiconstore.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAtomicInt>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <vector>

#include "systemerror.h"

namespace {

QAtomicInt g_connectionSerial;

// The stores that hold a written-out file right now, for an ending that runs no destructor.
std::mutex g_heldMutex;
std::vector<const LexiconStore*>& heldStores() {
    static std::vector<const LexiconStore*> stores;
    return stores;
}

// SQLite makes a file name absolute and resolves the links in it before it opens the file.
// /proc/self/fd/N is such a link, and resolved it would be a path into the directory again.
// This VFS is SQLite's own for Unix, with the name taken as it is given.
constexpr const char* kHeldFileVfs = "quendra-held-file";

int nameAsGiven(sqlite3_vfs*, const char* name, int size, char* out) {
    const size_t length = std::strlen(name);
    if (name[0] != '/' || length + 1 > size_t(size)) return SQLITE_CANTOPEN;
    std::memcpy(out, name, length + 1);
    return SQLITE_OK;
}

bool heldFileVfsRegistered() {
    static sqlite3_vfs vfs;
    static const bool registered = [] {
        const sqlite3_vfs* unix = sqlite3_vfs_find("unix");
        if (!unix) return false;
        vfs = *unix;
        vfs.pNext = nullptr;
        vfs.zName = kHeldFileVfs;
        vfs.xFullPathname = nameAsGiven;
        return sqlite3_vfs_register(&vfs, 0) == SQLITE_OK;
    }();
    return registered;
}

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
    release();
}

void LexiconStore::hold(int fd, int dirFd) {
    m_lockFd = fd;
    m_dirFd = dirFd;
    const std::lock_guard<std::mutex> lock(g_heldMutex);
    heldStores().push_back(this);
}

void LexiconStore::release() {
    if (m_lockFd < 0) return;
    {
        const std::lock_guard<std::mutex> lock(g_heldMutex);
        auto& stores = heldStores();
        stores.erase(std::remove(stores.begin(), stores.end(), this), stores.end());
    }
    ::close(m_lockFd);
    m_lockFd = -1;
    ::close(m_dirFd);
    m_dirFd = -1;
}

// Unlink while the lock is still held so no other copy can have taken the name over, and only
// if the name still is our file: it may have been moved away and replaced meanwhile.
void LexiconStore::unlinkHeld() const noexcept {
    struct stat ours {
    }, named{};
    if (::fstat(m_lockFd, &ours) == 0 &&
        ::fstatat(m_dirFd, kFileName, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
        ours.st_dev == named.st_dev && ours.st_ino == named.st_ino)
        ::unlinkat(m_dirFd, kFileName, 0);
}

void LexiconStore::removeHeldFilesAtExit() noexcept {
    const std::lock_guard<std::mutex> lock(g_heldMutex);
    for (const LexiconStore* store : heldStores()) store->unlinkHeld();
}

LexiconStore::Result LexiconStore::writeOut(const QString& dir) {
    QFile image(m_image);
    if (!image.open(QIODevice::ReadOnly)) return Result::ImageUnreadable;

    m_reason.clear();
    m_path = QDir::toNativeSeparators(QDir(dir).filePath(QLatin1String(kFileName)));
    // The directory is held open so the file is found again at exit by the same directory,
    // whatever its name is or becomes.
    const int dirFd =
        ::open(QFile::encodeName(dir).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0) return refuse(systemError(errno), dir);
    // No O_TRUNC: the file may belong to another running copy until the lock says otherwise.
    // No link is followed, and nothing but a plain file of ours that has no other name is
    // written: a planted link would turn the lexicon into a weapon against someone's file.
    const int fd =
        ::openat(dirFd, kFileName, O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd < 0) {
        const int error = errno;
        ::close(dirFd);
        return refuse(
            error == ELOOP
                ? QStringLiteral("szimbolikus hivatkozás, a program nem ír rajta keresztül")
                : systemError(error));
    }
    struct stat st {};
    QString problem;
    if (::fstat(fd, &st) != 0)
        problem = systemError(errno);
    else if (!S_ISREG(st.st_mode))
        problem = QStringLiteral("nem közönséges fájl");
    else if (st.st_nlink != 1)
        problem = QStringLiteral("más néven is elérhető (hard link), a program nem írja felül");
    else if (st.st_uid != ::geteuid())
        problem = QStringLiteral("más felhasználó fájlja");
    else if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
        problem = errno == EWOULDBLOCK ? QStringLiteral("a program egy másik példánya használja")
                                       : systemError(errno);
    else if (::ftruncate(fd, 0) != 0)
        problem = systemError(errno);
    if (!problem.isEmpty()) {
        ::close(fd);
        ::close(dirFd);
        return refuse(problem);
    }
    hold(fd, dirFd);

    // Part of a lexicon is of no use, and on a full disk it keeps the disk full: what was
    // written goes again when the rest cannot follow.
    QByteArray chunk;
    while (!image.atEnd()) {
        chunk = image.read(1 << 16);
        if (chunk.isEmpty() && image.error() != QFileDevice::NoError) {
            removeFile();
            return Result::ImageUnreadable;
        }
        if (!writeAll(fd, chunk.constData(), chunk.size())) {
            const int error = errno;
            removeFile();
            return refuse(systemError(error));
        }
    }
    return Result::Ok;
}

LexiconStore::Result LexiconStore::refuse(const QString& reason, const QString& subject) {
    m_reason = QStringLiteral("%1: %2").arg(subject.isEmpty() ? QLatin1String(kFileName) : subject,
                                            reason);
    return Result::WriteFailed;
}

LexiconStore::Result LexiconStore::connect() {
    if (m_path.isEmpty() || m_lockFd < 0 || !QFileInfo::exists(m_path)) return Result::FileMissing;
    if (!heldFileVfsRegistered()) return Result::OpenFailed;

    // SQLite reads only the file this store wrote and holds, and nothing beside it. It opens
    // the held descriptor's own file (/proc/self/fd/N, taken as given), never the name in the
    // directory again, which someone may have swapped since. The file is immutable to it: no
    // lock, no journal, WAL or shared-memory file is looked for, and so no planted journal is
    // rolled back and no super-journal named in one is deleted. (Even the names such files
    // would have, /proc/self/fd/N-journal and the like, cannot exist.) The lexicon is only
    // ever read.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    db.setDatabaseName(QStringLiteral("file:/proc/self/fd/%1?vfs=%2&immutable=1")
                           .arg(m_lockFd)
                           .arg(QLatin1String(kHeldFileVfs)));
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_OPEN_URI"));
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
    unlinkHeld();
    release();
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
