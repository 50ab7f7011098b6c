#pragma once

#include <QSqlDatabase>
#include <QString>

// The lexicon travels inside the program as an SQLite image. At start-up it is written out as
// "Quendra.db" into the working directory and opened from there; at exit the file is removed.
//
// The written-out file is guarded by an exclusive advisory lock (flock) taken before a single
// byte is written and held until the file is removed: a second copy of the program started in
// the same directory fails instead of truncating the file under the first copy. The kernel drops
// the lock when a process dies, so a crashed run never blocks the next start.
//
// SQLite opens the file read-only and immutable, and what it opened is checked to be the held
// file (see connect()): nothing planted beside it, no journal, WAL, shared-memory or
// super-journal file, is ever read or acted on, and nothing swapped in under the name is read.
class LexiconStore {
public:
    // QueryFailed is reported by the caller when the grid's query cannot be opened.
    enum class Result { Ok, ImageUnreadable, WriteFailed, FileMissing, OpenFailed, QueryFailed };

    static constexpr const char* kFileName = "Quendra.db";
    static QString defaultImage() { return QStringLiteral(":/lexicon/Quendra.db"); }

    explicit LexiconStore(QString imagePath = defaultImage());
    ~LexiconStore();
    LexiconStore(const LexiconStore&) = delete;
    LexiconStore& operator=(const LexiconStore&) = delete;

    // Writes the image to dir/Quendra.db, creating or truncating it. Only a plain file of the
    // effective user with no other name is written; a link, another user's file, or a file
    // with a second name is refused and left as it is (WriteFailed, see failureReason()).
    // A write that fails part-way (a full disk) removes what it wrote.
    // "." is the working directory by its own name, whatever bytes that name is made of.
    Result writeOut(const QString& dir);
    // Checks that the file is there and opens it read-only and immutable with the lexicon's
    // connection settings; OpenFailed when what SQLite opened is not the file this store holds.
    Result connect();
    // Closes the connection; queries on it must be finished first.
    void disconnect();
    // Deletes the written-out file, but only the one this store wrote and still holds, and
    // only while the name still leads to it.
    void removeFile();
    // For an ending that runs no destructor (Qt ends the process with exit() when the display is
    // lost): removes every file a store still holds, as removeFile() would, by kernel calls
    // alone, the connection left open. For an exit handler; not for a signal handler.
    static void removeHeldFilesAtExit() noexcept;

    QSqlDatabase database() const;
    bool isConnected() const;
    QString filePath() const { return m_path; }
    // Why the last writeOut failed with WriteFailed, for standard error.
    QString failureReason() const { return m_reason; }
    // The kind of that failure, for the user's own words.
    enum class WriteProblem { None, OtherCopy, NotWritable, DiskFull, Other };
    WriteProblem writeProblem() const { return m_problem; }

    // The user-facing message for a failed start-up step.
    static QString message(Result r);

private:
    // Records why writing out failed; the subject is the file unless named.
    Result refuse(const QString& reason, const QString& subject = QString(), int error = 0);
    // Keeps the locked file and its directory, and lets go of them.
    void hold(int fd, int dirFd);
    void release();
    void unlinkHeld() const noexcept;

    QString m_image;
    QString m_path;
    QString m_connection;
    QString m_reason;
    WriteProblem m_problem = WriteProblem::None;
    int m_lockFd = -1;
    int m_dirFd = -1;
};
