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
    // "." is the working directory by its own name, whatever bytes that name is made of.
    Result writeOut(const QString& dir);
    // Checks that the file is there and opens it with the lexicon's connection settings.
    Result connect();
    // Closes the connection; queries on it must be finished first.
    void disconnect();
    // Deletes the written-out file, but only the one this store wrote and still holds, and
    // only while the name still leads to it.
    void removeFile();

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

    QString m_image;
    QString m_path;
    QString m_connection;
    QString m_reason;
    WriteProblem m_problem = WriteProblem::None;
    int m_lockFd = -1;
    int m_dirFd = -1;
};
