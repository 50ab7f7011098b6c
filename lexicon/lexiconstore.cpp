#include "lexiconstore.h"

#include <dirent.h>
#include <fcntl.h>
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

// A URI path for SQLite: every byte outside the plain ones percent-encoded, so that a name that
// is not UTF-8, or holds "?", "#" or "%", reaches the file system as the same bytes.
QByteArray uriPath(const QString& path) {
    return QFile::encodeName(path).toPercentEncoding("/");
}

// True when a descriptor other than `held` is open on the same file: after SQLite opened the
// name, that is SQLite's own, so what it reads is the file this store wrote. Where /proc is
// missing, the name must still lead to the held file.
bool sqliteHoldsTheSameFile(int held, int dirFd, const char* name) {
    struct stat ours {};
    if (::fstat(held, &ours) != 0) return false;
    const auto same = [&ours](const struct stat& st) {
        return st.st_dev == ours.st_dev && st.st_ino == ours.st_ino;
    };
    DIR* fds = ::opendir("/proc/self/fd");
    if (!fds) {
        struct stat named {};
        return ::fstatat(dirFd, name, &named, AT_SYMLINK_NOFOLLOW) == 0 && same(named);
    }
    bool found = false;
    while (const dirent* entry = ::readdir(fds)) {
        bool number = false;
        const int fd = QByteArray(entry->d_name).toInt(&number);
        struct stat st {};
        if (number && fd != held && fd != ::dirfd(fds) && ::fstat(fd, &st) == 0 && same(st))
            found = true;
    }
    ::closedir(fds);
    return found;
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
    m_problem = WriteProblem::None;
    m_path = QDir::toNativeSeparators(QDir(dir).filePath(QLatin1String(kFileName)));
    // The directory is held open so the file is found again at exit by the same directory,
    // whatever its name is or becomes.
    const int dirFd =
        ::open(QFile::encodeName(dir).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0) return refuse(systemError(errno), dir, errno);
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
                : systemError(error),
            QString(), error);
    }
    struct stat st {};
    QString problem;
    int problemErrno = 0;
    if (::fstat(fd, &st) != 0)
        problem = systemError(errno);
    else if (!S_ISREG(st.st_mode))
        problem = QStringLiteral("nem közönséges fájl");
    else if (st.st_nlink != 1)
        problem = QStringLiteral("más néven is elérhető (hard link), a program nem írja felül");
    else if (st.st_uid != ::geteuid())
        problem = QStringLiteral("más felhasználó fájlja");
    else if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
        problem = (problemErrno = errno) == EWOULDBLOCK
                      ? QStringLiteral("a program egy másik példánya használja")
                      : systemError(errno);
    else if (::ftruncate(fd, 0) != 0)
        problem = systemError(problemErrno = errno);
    if (!problem.isEmpty()) {
        ::close(fd);
        ::close(dirFd);
        return refuse(problem, QString(), problemErrno);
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
            return refuse(systemError(error), QString(), error);
        }
    }
    return Result::Ok;
}

LexiconStore::Result LexiconStore::refuse(const QString& reason, const QString& subject,
                                          int error) {
    switch (error) {
        case EWOULDBLOCK:
            m_problem = WriteProblem::OtherCopy;
            break;
        case EACCES:
        case EPERM:
        case EROFS:
        case ENOENT:  // a file system that refuses new files (/proc)
            m_problem = WriteProblem::NotWritable;
            break;
        case ENOSPC:
        case EDQUOT:
            m_problem = WriteProblem::DiskFull;
            break;
        default:
            m_problem = WriteProblem::Other;
    }
    m_reason = QStringLiteral("%1: %2").arg(subject.isEmpty() ? QLatin1String(kFileName) : subject,
                                            reason);
    return Result::WriteFailed;
}

LexiconStore::Result LexiconStore::connect() {
    if (m_path.isEmpty() || m_lockFd < 0 || !QFileInfo::exists(m_path)) return Result::FileMissing;

    // SQLite reads only the file this store wrote and holds, and nothing beside it. The file
    // is immutable to it: no lock is taken and no journal, WAL or shared-memory file is looked
    // for, so no planted journal is rolled back and no super-journal named in one is deleted.
    // The lexicon is only ever read. (SQLite opens a name, never a descriptor: it resolves
    // links itself and opens with O_NOFOLLOW, so /proc/self/fd/N is refused. What it opened is
    // checked against the held file instead, below.)
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    db.setDatabaseName(
        QStringLiteral("file:%1?immutable=1").arg(QString::fromLatin1(uriPath(m_path))));
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_OPEN_URI"));
    if (!db.open()) return Result::OpenFailed;
    // The name may have been swapped between the write-out and this open: then SQLite holds
    // another file, and nothing of it is read.
    if (!sqliteHoldsTheSameFile(m_lockFd, m_dirFd, kFileName)) {
        db.close();
        return Result::OpenFailed;
    }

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
