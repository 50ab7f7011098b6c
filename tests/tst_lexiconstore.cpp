// Writing out and opening the embedded lexicon, and every way that can fail.
#include <fcntl.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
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

bool writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

bool exec(sqlite3* db, const char* sql) {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// The text an attacker wants on screen instead of ours.
constexpr const char* kPlanted = "IDEGEN SZÖVEG";

// A rollback journal that is hot for a copy of the shipped image and carries page images of
// the lexicon with every meaning replaced: made by SQLite itself, in a transaction caught
// half-way on a copy whose meanings were replaced first.
QByteArray journalWithPageImages(const QString& scratch) {
    const QString copy = scratch + QStringLiteral("/forras.db");
    if (!writeBytes(copy, readAll(QStringLiteral(QUENDRA_LEXICON_DB)))) return {};
    sqlite3* db = nullptr;
    QByteArray journal;
    if (sqlite3_open_v2(QFile::encodeName(copy).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) ==
            SQLITE_OK &&
        exec(db, "PRAGMA journal_mode = DELETE") &&
        exec(db, (QByteArray("UPDATE Data SET B = '") + kPlanted + "'").constData()) &&
        // Without syncs the journal's header is valid from its first write.
        exec(db, "PRAGMA synchronous = OFF") && exec(db, "BEGIN") &&
        exec(db, "UPDATE Data SET B = 'kozbulso'"))
        journal = readAll(copy + QStringLiteral("-journal"));
    exec(db, "ROLLBACK");
    sqlite3_close(db);
    return journal;
}

void put32(QByteArray& bytes, quint32 v) {
    const char b[4] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    bytes.append(b, 4);
}

// A rollback journal with no pages whose closing record names a super-journal: SQLite deletes
// that file once it has rolled the journal back, unless a live journal still points at it.
QByteArray journalNamingSuperJournal(const QByteArray& superJournal, quint32 pages) {
    static const char magic[8] = {char(0xd9), char(0xd5), char(0x05), char(0xf9),
                                  char(0x20), char(0xa1), char(0x63), char(0xd7)};
    QByteArray j(magic, 8);
    put32(j, 0xffffffffu);  // records: as many as the size holds
    put32(j, 0x1234abcdu);  // checksum seed
    put32(j, pages);        // the database's size before the transaction
    put32(j, 512);          // sector size
    put32(j, 1024);         // page size
    j.append(QByteArray(512 - j.size(), '\0'));
    put32(j, 0x40000000u / 1024 + 1);  // the page that holds the lock bytes: marks the record
    j.append(superJournal);
    put32(j, quint32(superJournal.size()));
    quint32 sum = 0;
    for (char c : superJournal) sum += quint32(int(c));
    put32(j, sum);
    j.append(magic, 8);
    return j;
}

// What a reader of the file in `dir` would see: the first meaning, after any journal beside it
// was acted on by a plain read-write open.
QString meaningSeenByPlainOpen(const QString& file) {
    sqlite3* db = nullptr;
    QString first;
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) ==
        SQLITE_OK)
        first = text(db, "SELECT B FROM Data ORDER BY rowid LIMIT 1");
    sqlite3_close(db);
    return first;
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

    // A journal planted beside the lexicon is never read: neither its page images nor the
    // super-journal it names. The plain read-write open of the control rows shows that each
    // journal is live: it is the very attack the store's own open must not fall for.
    void plantedJournalsAreNeverRead_data() {
        QTest::addColumn<QString>("journal");
        QTest::addColumn<bool>("plainOpen");
        QTest::newRow("page images, a plain open (control)") << "pages" << true;
        QTest::newRow("page images, the store") << "pages" << false;
        QTest::newRow("super-journal, a plain open (control)") << "super" << true;
        QTest::newRow("super-journal, the store") << "super" << false;
    }
    void plantedJournalsAreNeverRead() {
        QFETCH(QString, journal);
        QFETCH(bool, plainOpen);
        QTemporaryDir dir, elsewhere;
        const QString victim = elsewhere.filePath(QStringLiteral("thesis.txt"));
        const QByteArray thesis = "a felhasználó szakdolgozata\n";
        QVERIFY(writeBytes(victim, thesis));
        const QByteArray image = readAll(QStringLiteral(QUENDRA_LEXICON_DB));
        const QByteArray planted = journal == QLatin1String("pages")
                                       ? journalWithPageImages(elsewhere.path())
                                       : journalNamingSuperJournal(QFile::encodeName(victim),
                                                                   quint32(image.size() / 1024));
        QVERIFY(planted.size() > 512);
        const QString name = dir.filePath(QStringLiteral("Quendra.db"));
        const QString plantedName = name + QStringLiteral("-journal");
        QVERIFY(writeBytes(plantedName, planted));

        QString first;  // the first meaning, as its reader sees it
        if (plainOpen) {
            QVERIFY(writeBytes(name, image));
            first = meaningSeenByPlainOpen(name);
        } else {
            LexiconStore store;
            QCOMPARE(store.writeOut(dir.path()), LexiconStore::Result::Ok);
            QCOMPARE(store.connect(), LexiconStore::Result::Ok);
            LexiconModel model;
            QVERIFY(model.open(store.database(), LexiconQuery::all()));
            QCOMPARE(model.recordCount(), int(shippedEntries().size()));
            QCOMPARE(model.term(0), shippedEntries().first().first);
            for (int row = 0; row < model.recordCount(); ++row)
                QVERIFY2(!model.meaning(row).contains(QLatin1String(kPlanted)),
                         qPrintable(model.meaning(row)));
            first = model.meaning(0);
            QCOMPARE(readAll(name), image);  // nothing was rolled back into the file
            model.close();
            store.disconnect();
            store.removeFile();
            QCOMPARE(readAll(plantedName), planted);  // not ours: left exactly as it was
            QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                     QStringList{QStringLiteral("Quendra.db-journal")});
        }
        const bool attacked = journal == QLatin1String("pages")
                                  ? first == QString::fromUtf8(kPlanted)
                                  : !QFile::exists(victim);
        QCOMPARE(attacked, plainOpen);
        if (!plainOpen) {
            QCOMPARE(readAll(victim), thesis);
            QVERIFY(!first.isEmpty());
        }
    }

    // Another database put under the name between the writing and the opening is never read:
    // the open is refused, as for a file that is not a database.
    void opensTheFileItWrote() {
        QTemporaryDir dir;
        const QString name = dir.filePath(QStringLiteral("Quendra.db"));
        const QString other = dir.filePath(QStringLiteral("masik.db"));
        makeDatabase(other,
                     "CREATE TABLE Data (A TEXT(50), B TEXT(650), KERESENDO TEXT(1));"
                     "INSERT INTO Data VALUES ('idegen', 'idegen szöveg', '');");
        LexiconStore store;
        QCOMPARE(store.writeOut(dir.path()), LexiconStore::Result::Ok);
        QVERIFY(QFile::rename(name, dir.filePath(QStringLiteral("elmozgatva.db"))));
        QVERIFY(QFile::rename(other, name));
        QCOMPARE(store.connect(), LexiconStore::Result::OpenFailed);
        QCOMPARE(LexiconStore::message(LexiconStore::Result::OpenFailed),
                 QStringLiteral("Adatállomány nem nyitható meg !"));
        QVERIFY(!store.isConnected());
        store.removeFile();  // the name no longer leads to our file: left alone
        QVERIFY(QFile::exists(name));
    }

    // In a shared directory with the sticky bit, a journal that another user planted cannot be
    // removed by us, so a rollback could never finish and every start failed. The journal is
    // not even looked at now: the start works and shows our text.
    void stickySharedDirectoryWithPlantedJournal() {
        if (::geteuid() != 0) QSKIP("a second user needs root to play");
        QTemporaryDir base;
        QCOMPARE(::chmod(QFile::encodeName(base.path()).constData(), 0755), 0);
        const QString shared = base.filePath(QStringLiteral("shared"));
        QVERIFY(QDir(base.path()).mkdir(shared));
        QCOMPARE(::chmod(QFile::encodeName(shared).constData(), 01777), 0);
        const QByteArray planted = journalWithPageImages(base.path());
        QVERIFY(planted.size() > 512);
        const QString plantedName = shared + QStringLiteral("/Quendra.db-journal");
        QVERIFY(writeBytes(plantedName, planted));  // root's file: "another user" to nobody

        int report[2];
        QCOMPARE(::pipe(report), 0);
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(report[0]);
            QByteArray out = "setuid";
            if (::setgid(65534) == 0 && ::setuid(65534) == 0) {
                LexiconStore store;
                const auto written = store.writeOut(shared);
                const auto opened = written == LexiconStore::Result::Ok
                                        ? store.connect()
                                        : LexiconStore::Result::FileMissing;
                LexiconModel model;
                const bool listed = opened == LexiconStore::Result::Ok &&
                                    model.open(store.database(), LexiconQuery::all());
                out = QByteArray::number(int(written)) + '\n' + QByteArray::number(int(opened)) +
                      '\n' + QByteArray::number(listed ? model.recordCount() : -1) + '\n' +
                      (listed ? model.meaning(0).toUtf8() : QByteArray());
                model.close();
                store.disconnect();
                store.removeFile();
            }
            (void)!::write(report[1], out.constData(), size_t(out.size()));
            ::_exit(0);
        }
        ::close(report[1]);
        QByteArray got;
        char buffer[4096];
        for (ssize_t n; (n = ::read(report[0], buffer, sizeof buffer)) > 0;) got.append(buffer, n);
        ::close(report[0]);
        ::waitpid(child, nullptr, 0);
        const QList<QByteArray> parts = got.split('\n');
        QCOMPARE(parts.size(), 4);
        QCOMPARE(parts[0].toInt(), int(LexiconStore::Result::Ok));
        QCOMPARE(parts[1].toInt(), int(LexiconStore::Result::Ok));
        QCOMPARE(parts[2].toInt(), int(shippedEntries().size()));
        QVERIFY(!parts[3].isEmpty() && !parts[3].contains(kPlanted));
        QCOMPARE(readAll(plantedName), planted);
        QCOMPARE(QDir(shared).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("Quendra.db-journal")});
    }

    // A write that fails part-way (a full disk; here the file size limit, which fails the same
    // write without a file system of its own) removes what it wrote: no partial lexicon stays.
    void failedWriteRemovesWhatItWrote() {
        QTemporaryDir dir;
        int report[2];
        QCOMPARE(::pipe(report), 0);
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(report[0]);
            ::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{100000, 100000};
            ::setrlimit(RLIMIT_FSIZE, &limit);
            LexiconStore store;
            const auto r = store.writeOut(dir.path());
            const QByteArray out =
                QByteArray::number(int(r)) + '\n' + store.failureReason().toUtf8();
            (void)!::write(report[1], out.constData(), size_t(out.size()));
            ::_exit(0);
        }
        ::close(report[1]);
        QByteArray got;
        char buffer[4096];
        for (ssize_t n; (n = ::read(report[0], buffer, sizeof buffer)) > 0;) got.append(buffer, n);
        ::close(report[0]);
        ::waitpid(child, nullptr, 0);
        const QString told = QString::fromUtf8(got);
        QCOMPARE(told.section(QLatin1Char('\n'), 0, 0).toInt(),
                 int(LexiconStore::Result::WriteFailed));
        QCOMPARE(LexiconStore::message(LexiconStore::Result::WriteFailed),
                 QStringLiteral("Hiba történt - 2 !"));
        QVERIFY2(told.section(QLatin1Char('\n'), 1).startsWith(QStringLiteral("Quendra.db: ")),
                 got.constData());
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList());
    }

    // An ending that runs no destructor (a lost display ends the process with exit()) still
    // removes the file a store holds, and only that.
    void heldFilesAreRemovedAtExit() {
        QTemporaryDir dir, other;
        LexiconStore held;
        QCOMPARE(held.writeOut(dir.path()), LexiconStore::Result::Ok);
        QCOMPARE(held.connect(), LexiconStore::Result::Ok);
        {
            LexiconStore gone;
            QCOMPARE(gone.writeOut(other.path()), LexiconStore::Result::Ok);
        }  // dropped without removeFile: its file stays, as after a crash
        LexiconStore::removeHeldFilesAtExit();
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("Quendra.db"))));
        QVERIFY(QFile::exists(other.filePath(QStringLiteral("Quendra.db"))));
        held.disconnect();
        held.removeFile();  // the name is gone: nothing more to do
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
