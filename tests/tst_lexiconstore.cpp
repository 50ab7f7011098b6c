// Writing out and opening the embedded lexicon, and every way that can fail.
#include <fcntl.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include "lexiconfixtures.h"
#include "lexiconmodel.h"
#include "lexiconstore.h"

namespace {

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

qint64 pragma(sqlite3* db, const char* sql) {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
    const qint64 v = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int64(st, 0) : -1;
    sqlite3_finalize(st);
    return v;
}

QString text(sqlite3* db, const char* sql) {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
    QString v;
    if (sqlite3_step(st) == SQLITE_ROW)
        v = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    return v;
}

}  // namespace

class TestLexiconStore : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The written-out file is the embedded image byte for byte, with the lexicon's schema.
    void writesTheEmbeddedImage() {
        QTemporaryDir dir;
        LexiconStore store;
        QCOMPARE(store.writeOut(dir.path()), LexiconStore::Result::Ok);
        QCOMPARE(store.filePath(), dir.filePath(QStringLiteral("Quendra.db")));
        QCOMPARE(readAll(store.filePath()), readAll(QStringLiteral(QUENDRA_LEXICON_DB)));
        QCOMPARE(store.connect(), LexiconStore::Result::Ok);

        sqlite3* db = nullptr;
        QCOMPARE(sqlite3_open_v2(QFile::encodeName(store.filePath()).constData(), &db,
                                 SQLITE_OPEN_READONLY, nullptr),
                 SQLITE_OK);
        QCOMPARE(pragma(db, "PRAGMA page_size"), 1024);
        QCOMPARE(pragma(db, "PRAGMA freelist_count"), 0);
        QCOMPARE(pragma(db, "PRAGMA schema_version") > 0, true);
        QCOMPARE(text(db, "PRAGMA encoding"), QStringLiteral("UTF-8"));
        QCOMPARE(
            text(db,
                 "SELECT group_concat(name || ' ' || type, ',') FROM pragma_table_info('Data')"),
            QStringLiteral("A TEXT(50),B TEXT(650),KERESENDO TEXT(1)"));
        QCOMPARE(text(db,
                      "SELECT group_concat(name, ',') FROM (SELECT name FROM sqlite_master "
                      "WHERE type = 'index' ORDER BY name)"),
                 QStringLiteral("ind_A,ind_keresendo"));
        QCOMPARE(pragma(db, "SELECT COUNT(*) FROM Data"), qint64(shippedEntries().size()));
        QCOMPARE(pragma(db, "SELECT COUNT(*) FROM Data WHERE KERESENDO <> ''"), 0);
        // Rows keep the order of the source file.
        const auto entries = shippedEntries();
        QCOMPARE(text(db, "SELECT A FROM Data ORDER BY rowid LIMIT 1"), entries.first().first);
        QCOMPARE(text(db, "SELECT A FROM Data ORDER BY rowid DESC LIMIT 1"), entries.last().first);
        sqlite3_close(db);

        store.disconnect();
        store.removeFile();
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("Quendra.db"))));
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList());
    }

    // A file left behind by a run that did not end normally is overwritten.
    void overwritesStaleFile() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Quendra.db"));
        QFile stale(path);
        QVERIFY(stale.open(QIODevice::WriteOnly));
        stale.write(QByteArray(300000, 'x'));
        stale.close();
        LexiconStore store;
        QCOMPARE(store.writeOut(dir.path()), LexiconStore::Result::Ok);
        QCOMPARE(readAll(path), readAll(QStringLiteral(QUENDRA_LEXICON_DB)));
        QCOMPARE(store.connect(), LexiconStore::Result::Ok);
    }

    void failures_data() {
        QTest::addColumn<QString>("situation");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("message");
        QTest::newRow("image missing")
            << "image-missing" << int(LexiconStore::Result::ImageUnreadable)
            << "Hiba történt - 1 !";
        QTest::newRow("read-only directory")
            << "read-only" << int(LexiconStore::Result::WriteFailed) << "Hiba történt - 2 !";
        QTest::newRow("directory in the way")
            << "directory" << int(LexiconStore::Result::WriteFailed) << "Hiba történt - 2 !";
        QTest::newRow("file gone before opening")
            << "vanished" << int(LexiconStore::Result::FileMissing)
            << "Nem található az adatállomány !";
        QTest::newRow("not a database") << "corrupt" << int(LexiconStore::Result::OpenFailed)
                                        << "Adatállomány nem nyitható meg !";
    }
    void failures() {
        QFETCH(QString, situation);
        QFETCH(int, result);
        QFETCH(QString, message);
        QTemporaryDir dir;
        QString image = LexiconStore::defaultImage();
        QString target = dir.path();
        if (situation == QLatin1String("image-missing"))
            image = dir.filePath(QStringLiteral("nowhere.db"));
        // /proc refuses new files even to root, which a chmod'ed directory would not.
        if (situation == QLatin1String("read-only")) target = QStringLiteral("/proc");
        if (situation == QLatin1String("directory"))
            QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("Quendra.db")));
        if (situation == QLatin1String("corrupt")) {
            image = dir.filePath(QStringLiteral("garbage.bin"));
            QFile g(image);
            QVERIFY(g.open(QIODevice::WriteOnly));
            g.write(QByteArray(8192, '\x5a'));
        }
        LexiconStore store(image);
        LexiconStore::Result r = store.writeOut(target);
        if (r == LexiconStore::Result::Ok) {
            if (situation == QLatin1String("vanished")) QVERIFY(QFile::remove(store.filePath()));
            r = store.connect();
        }
        QCOMPARE(int(r), result);
        QCOMPARE(LexiconStore::message(r), message);
        if (situation == QLatin1String("image-missing"))
            QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("Quendra.db"))));
        if (situation == QLatin1String("directory"))
            QVERIFY(QFileInfo(dir.filePath(QStringLiteral("Quendra.db"))).isDir());
    }

    // Nothing but a plain file of ours with one name is written: a link planted under the name,
    // a second name of another file, a FIFO or another user's file is refused, and the name and
    // what it leads to stay exactly as they were, also after the refused copy's exit.
    void plantedNamesAreLeftAlone_data() {
        QTest::addColumn<QString>("planted");
        QTest::addColumn<QString>("reason");
        QTest::newRow("symlink to a user file") << "symlink"
                                                << "szimbolikus hivatkozás";
        QTest::newRow("dangling symlink") << "dangling"
                                          << "szimbolikus hivatkozás";
        QTest::newRow("symlink to a directory") << "symlink-dir"
                                                << "szimbolikus hivatkozás";
        QTest::newRow("hard link") << "hardlink"
                                   << "hard link";
        QTest::newRow("FIFO") << "fifo"
                              << "nem közönséges fájl";
        QTest::newRow("another user's file") << "foreign"
                                             << "más felhasználó fájlja";
    }
    void plantedNamesAreLeftAlone() {
        QFETCH(QString, planted);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        const QByteArray name = QFile::encodeName(dir.filePath(QStringLiteral("Quendra.db")));
        const QByteArray notes = QFile::encodeName(dir.filePath(QStringLiteral("notes.txt")));
        const QByteArray userText = "a felhasználó saját jegyzetei\n";
        QFile user(QFile::decodeName(notes));
        QVERIFY(user.open(QIODevice::WriteOnly));
        user.write(userText);
        user.close();
        QByteArray target = notes;
        if (planted == QLatin1String("symlink")) QCOMPARE(::symlink("notes.txt", name), 0);
        if (planted == QLatin1String("dangling")) {
            target = QFile::encodeName(dir.filePath(QStringLiteral("sehol.txt")));
            QCOMPARE(::symlink("sehol.txt", name), 0);
        }
        if (planted == QLatin1String("symlink-dir")) QCOMPARE(::symlink(".", name), 0);
        if (planted == QLatin1String("hardlink")) QCOMPARE(::link(notes, name), 0);
        if (planted == QLatin1String("fifo")) QCOMPARE(::mkfifo(name, 0644), 0);
        if (planted == QLatin1String("foreign")) {
            if (::geteuid() != 0) QSKIP("a file of another user needs root to make");
            QCOMPARE(::rename(notes, name), 0);
            QCOMPARE(::chown(name, 65534, 65534), 0);
            target = name;
        }
        struct stat before {};
        QCOMPARE(::lstat(name, &before), 0);

        LexiconStore store;
        QCOMPARE(store.writeOut(dir.path()), LexiconStore::Result::WriteFailed);
        QCOMPARE(LexiconStore::message(LexiconStore::Result::WriteFailed),
                 QStringLiteral("Hiba történt - 2 !"));
        QVERIFY2(store.failureReason().startsWith(QStringLiteral("Quendra.db: ")) &&
                     store.failureReason().contains(reason),
                 qPrintable(store.failureReason()));
        store.removeFile();

        struct stat after {};
        QCOMPARE(::lstat(name, &after), 0);
        QCOMPARE(after.st_ino, before.st_ino);
        QCOMPARE(after.st_mode, before.st_mode);
        QCOMPARE(after.st_size, before.st_size);
        if (S_ISLNK(before.st_mode)) {
            char link[256] = {};
            QVERIFY(::readlink(name, link, sizeof link - 1) > 0);
            QCOMPARE(QByteArray(link), planted == QLatin1String("symlink") ? QByteArray("notes.txt")
                                       : planted == QLatin1String("dangling")
                                           ? QByteArray("sehol.txt")
                                           : QByteArray("."));
        }
        if (planted == QLatin1String("dangling"))
            QVERIFY(!QFileInfo::exists(QFile::decodeName(target)));
        else if (planted != QLatin1String("fifo") && planted != QLatin1String("symlink-dir"))
            QCOMPARE(readAll(QFile::decodeName(target)), userText);
    }

    // At exit the name is removed only while it still leads to the file this store wrote.
    void exitRemovesOnlyItsOwnFile_data() {
        QTest::addColumn<bool>("replaceWithLink");
        QTest::newRow("another file under the name") << false;
        QTest::newRow("a link under the name") << true;
    }
    void exitRemovesOnlyItsOwnFile() {
        QFETCH(bool, replaceWithLink);
        QTemporaryDir dir;
        LexiconStore store;
        QCOMPARE(store.writeOut(dir.path()), LexiconStore::Result::Ok);
        QCOMPARE(store.connect(), LexiconStore::Result::Ok);
        const QString name = dir.filePath(QStringLiteral("Quendra.db"));
        const QString moved = dir.filePath(QStringLiteral("elmozgatva.db"));
        const QString other = dir.filePath(QStringLiteral("masik.txt"));
        QVERIFY(QFile::rename(name, moved));
        QFile f(replaceWithLink ? other : name);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("egy másik fájl");
        f.close();
        if (replaceWithLink) QVERIFY(QFile::link(moved, name));
        store.disconnect();
        store.removeFile();
        QVERIFY(QFileInfo(name).exists() || QFileInfo(name).isSymLink());
        QCOMPARE(QFileInfo(name).isSymLink(), replaceWithLink);
        if (!replaceWithLink) QCOMPARE(readAll(name), QByteArray("egy másik fájl"));
        QVERIFY(QFile::exists(moved));
    }

    // A working directory whose name is not UTF-8 (an old Latin-2 folder name) is used as the
    // system names it: the file is written there, opened and removed again.
    void workingDirectoryNotUtf8() {
        QTemporaryDir parent;
        const QByteArray raw = QFile::encodeName(parent.path()) + "/k\xf6nyvek";
        QCOMPARE(::mkdir(raw.constData(), 0755), 0);
        const int home = ::open(".", O_RDONLY | O_DIRECTORY);
        QVERIFY(home >= 0);
        QCOMPARE(::chdir(raw.constData()), 0);
        LexiconStore store;
        const LexiconStore::Result written = store.writeOut(QStringLiteral("."));
        const bool there = ::access("Quendra.db", F_OK) == 0;
        const LexiconStore::Result opened = store.connect();
        LexiconModel model;
        const bool queried = model.open(store.database(), LexiconQuery::all());
        const int rows = model.recordCount();
        model.close();
        store.disconnect();
        store.removeFile();
        const bool gone = ::access("Quendra.db", F_OK) != 0;
        QCOMPARE(::fchdir(home), 0);
        ::close(home);
        QCOMPARE(written, LexiconStore::Result::Ok);
        QVERIFY(there);
        QCOMPARE(opened, LexiconStore::Result::Ok);
        QVERIFY(queried);
        QCOMPARE(rows, int(shippedEntries().size()));
        QVERIFY(gone);
        QCOMPARE(::rmdir(raw.constData()), 0);  // empty: nothing left behind
    }

    // A database without the lexicon table opens, but its query fails.
    void queryFailsWithoutTable() {
        QTemporaryDir dir;
        const QString image = dir.filePath(QStringLiteral("other.db"));
        makeDatabase(image, "CREATE TABLE Other (x)");
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("run")));
        LexiconStore store(image);
        QCOMPARE(store.writeOut(dir.filePath(QStringLiteral("run"))), LexiconStore::Result::Ok);
        QCOMPARE(store.connect(), LexiconStore::Result::Ok);
        LexiconModel model;
        QVERIFY(!model.open(store.database(), LexiconQuery::all()));
        QVERIFY(model.lastError().contains(QStringLiteral("Data")));
        QCOMPARE(LexiconStore::message(LexiconStore::Result::QueryFailed),
                 QStringLiteral("Lekérdezés nem hajtható végre !"));
    }

    // A second copy in the same directory is refused and leaves the first copy's file alone.
    void secondCopyIsRefused() {
        QTemporaryDir dir;
        LexiconStore first;
        QCOMPARE(first.writeOut(dir.path()), LexiconStore::Result::Ok);
        QCOMPARE(first.connect(), LexiconStore::Result::Ok);
        LexiconModel model;
        QVERIFY(model.open(first.database(), LexiconQuery::all()));
        const QByteArray before = readAll(first.filePath());

        LexiconStore second;
        QCOMPARE(second.writeOut(dir.path()), LexiconStore::Result::WriteFailed);
        second.removeFile();  // what its exit would do: must not touch the first copy's file
        QCOMPARE(readAll(first.filePath()), before);
        QVERIFY(model.open(first.database(), LexiconQuery::search(QStringLiteral("a"))));
        QVERIFY(model.recordCount() > 0);

        model.close();
        first.disconnect();
        first.removeFile();
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("Quendra.db"))));
    }

    // The lock dies with its process: a copy killed outright does not block the next start.
    void lockOfKilledCopyIsReleased() {
        QTemporaryDir dir;
        const QString image = QStringLiteral(QUENDRA_LEXICON_DB);
        int ready[2];
        QCOMPARE(::pipe(ready), 0);
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(ready[0]);
            LexiconStore holder(image);
            const char ok = holder.writeOut(dir.path()) == LexiconStore::Result::Ok ? '1' : '0';
            (void)!::write(ready[1], &ok, 1);
            ::pause();
            ::_exit(0);
        }
        // A failing check below returns at once: the paused child must not outlive it, or it
        // keeps the test's output pipe open and a clean failure turns into a time-out.
        auto reap = qScopeGuard([child] {
            ::kill(child, SIGKILL);
            ::waitpid(child, nullptr, 0);
        });
        ::close(ready[1]);  // a child that dies early then reads as end of file, not a hang
        auto closeRead = qScopeGuard([&ready] { ::close(ready[0]); });
        char ok = 0;
        QCOMPARE(::read(ready[0], &ok, 1), ssize_t(1));
        QCOMPARE(ok, '1');
        LexiconStore blocked(image);
        QCOMPARE(blocked.writeOut(dir.path()), LexiconStore::Result::WriteFailed);
        reap.dismiss();
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        LexiconStore next(image);
        QCOMPARE(next.writeOut(dir.path()), LexiconStore::Result::Ok);
        QCOMPARE(next.connect(), LexiconStore::Result::Ok);
    }
};

QTEST_GUILESS_MAIN(TestLexiconStore)
#include "tst_lexiconstore.moc"
