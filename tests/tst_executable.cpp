// The real program, started in a fresh working directory: it writes out a valid lexicon there.
#include <sqlite3.h>

#include <QDir>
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

    // Help and version answer on standard output, without a display (a terminal over ssh); an
    // option the program does not know is refused with a Hungarian message.
    void commandLineAnswers_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("out");  // standard output begins with it
        QTest::addColumn<QString>("err");  // standard error holds it
        const QString help = QStringLiteral("Használat: quendra [kapcsolók] [szöveg]\n");
        const QString version = QStringLiteral("Quendra " QUENDRA_TEST_VERSION "\n");
        QTest::newRow("--help") << QStringList{"--help"} << 0 << help << QString();
        QTest::newRow("-h") << QStringList{"-h"} << 0 << help << QString();
        QTest::newRow("help before a text") << QStringList{"-h", "jog"} << 0 << help << QString();
        QTest::newRow("--version") << QStringList{"--version"} << 0 << version << QString();
        QTest::newRow("-v") << QStringList{"-v"} << 0 << version << QString();
        QTest::newRow("unknown") << QStringList{"--nincs-ilyen"} << 2 << QString()
                                 << QStringLiteral("Ismeretlen kapcsoló: nincs-ilyen");
    }
    void commandLineAnswers() {
        QFETCH(QStringList, args);
        QFETCH(int, status);
        QFETCH(QString, out);
        QFETCH(QString, err);
        QTemporaryDir dir;
        QProcess quendra;
        quendra.setWorkingDirectory(dir.path());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        quendra.setProcessEnvironment(env);
        quendra.start(QStringLiteral(QUENDRA_EXECUTABLE), args);
        QVERIFY(quendra.waitForFinished(20000));
        const QString stdOut = QString::fromLocal8Bit(quendra.readAllStandardOutput());
        const QString stdErr = QString::fromLocal8Bit(quendra.readAllStandardError());
        QCOMPARE(quendra.exitStatus(), QProcess::NormalExit);
        QCOMPARE(quendra.exitCode(), status);
        QVERIFY2(stdOut.startsWith(out), qPrintable(stdOut));
        if (out.startsWith(QStringLiteral("Használat"))) {
            for (const char* option : {"-h, --help", "-v, --version", "--forgiving", "szöveg"})
                QVERIFY2(stdOut.contains(QString::fromUtf8(option)), option);
        }
        if (!out.isEmpty() && !out.startsWith(QStringLiteral("Használat"))) QCOMPARE(stdOut, out);
        QVERIFY2(stdErr.contains(err), qPrintable(stdErr));
        QVERIFY(QDir(dir.path()).isEmpty());  // no lexicon written for an answer
    }
};

QTEST_GUILESS_MAIN(TestExecutable)
#include "tst_executable.moc"
