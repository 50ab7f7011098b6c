// The real program, started in a fresh working directory: it writes out a valid lexicon there.
#include <sqlite3.h>

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "testsupport.h"

class TestExecutable : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void writesAValidLexicon() {
        QTemporaryDir dir;
        QFile image(QStringLiteral(QUENDRA_LEXICON_DB));
        QVERIFY(image.open(QIODevice::ReadOnly));
        const QByteArray expected = image.readAll();

        QProcess quendra;
        quendra.setWorkingDirectory(dir.path());
        quendra.start(QStringLiteral(QUENDRA_EXECUTABLE), {});
        QVERIFY(quendra.waitForStarted());
        const QString file = dir.filePath(QStringLiteral("Quendra.db"));
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(file).size() == expected.size(), 20000);
        QCOMPARE(quendra.state(), QProcess::Running);

        QFile written(file);
        QVERIFY(written.open(QIODevice::ReadOnly));
        QCOMPARE(written.readAll(), expected);

        sqlite3* db = nullptr;
        QCOMPARE(sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READONLY,
                                 nullptr),
                 SQLITE_OK);
        sqlite3_stmt* st = nullptr;
        QCOMPARE(sqlite3_prepare_v2(db, "SELECT COUNT(*), MAX(length(A)), MAX(length(B)) FROM Data",
                                    -1, &st, nullptr),
                 SQLITE_OK);
        QCOMPARE(sqlite3_step(st), SQLITE_ROW);
        QCOMPARE(sqlite3_column_int64(st, 0), qint64(shippedEntries().size()));
        QVERIFY(sqlite3_column_int(st, 1) <= 50);
        QVERIFY(sqlite3_column_int(st, 2) <= 650);
        sqlite3_finalize(st);
        sqlite3_close(db);

        quendra.kill();
        quendra.waitForFinished();
    }
};

QTEST_GUILESS_MAIN(TestExecutable)
#include "tst_executable.moc"
