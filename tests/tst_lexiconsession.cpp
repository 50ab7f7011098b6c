// The lexicon's life cycle without a window: start, search, reset, shutdown, in order.
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include "lexiconfixtures.h"
#include "lexiconmodel.h"
#include "lexiconsession.h"
#include "quendraerror.h"

namespace {

qint64 expectedHits(const QString& text) {
    qint64 n = 0;
    for (const auto& e : shippedEntries())
        if (containsLikeSqlite(e.first, text) || containsLikeSqlite(e.second, text)) ++n;
    return n;
}

}  // namespace

class TestLexiconSession : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Closing a connection that rows still use, or rows after their connection, makes Qt warn:
    // any warning here means a step ran out of order.
    void init() { QTest::failOnWarning(QRegularExpression(QStringLiteral(".*"))); }

    void fullLifeCycle() {
        QTemporaryDir dir;
        LexiconSession session;
        QCOMPARE(session.start(dir.path()), LexiconStore::Result::Ok);
        const QString file = dir.filePath(QStringLiteral("Quendra.db"));
        QVERIFY(QFile::exists(file));
        QVERIFY(session.store().isConnected());
        QCOMPARE(session.count(), qint64(shippedEntries().size()));
        QCOMPARE(session.model()->term(0), shippedEntries().first().first);

        for (const QString& text :
             {QStringLiteral("us"), QStringLiteral("LATIN"), QStringLiteral("qqqxqqq")}) {
            session.search(text);
            QCOMPARE(session.count(), expectedHits(text));
        }
        session.reset();
        QCOMPARE(session.count(), qint64(shippedEntries().size()));

        session.shutdown();
        QVERIFY(!session.model()->isOpen());
        QCOMPARE(session.model()->rowCount(), 0);
        QVERIFY(!session.store().isConnected());
        QVERIFY(!QFile::exists(file));
        QCOMPARE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
                 QStringList());
        session.shutdown();  // a second time changes nothing

        // A search on a finished session is an error for the user, not an empty list.
        for (int i = 0; i < 2; ++i)
            QTest::ignoreMessage(QtWarningMsg, "QSqlQuery::prepare: database not open");
        QVERIFY_THROWS_EXCEPTION(QuendraError, session.search(QStringLiteral("us")));
        QVERIFY_THROWS_EXCEPTION(QuendraError, session.reset());
    }

    // A session dropped without shutdown leaves the file (as a crash would) but lets go of it:
    // the next start in the same directory succeeds.
    void droppedSessionReleasesTheFile() {
        QTemporaryDir dir;
        {
            LexiconSession first;
            QCOMPARE(first.start(dir.path()), LexiconStore::Result::Ok);
            LexiconSession second;
            QCOMPARE(second.start(dir.path()), LexiconStore::Result::WriteFailed);
        }
        QVERIFY(QFile::exists(dir.filePath(QStringLiteral("Quendra.db"))));
        LexiconSession again;
        QCOMPARE(again.start(dir.path()), LexiconStore::Result::Ok);
        QCOMPARE(again.count(), qint64(shippedEntries().size()));
        again.shutdown();
    }

    // Each failing step is reported as the step it is.
    void failedStarts() {
        QTemporaryDir dir, images;
        const QString noTable = images.filePath(QStringLiteral("other.db"));
        makeDatabase(noTable, "CREATE TABLE Other (x)");
        const QString garbage = images.filePath(QStringLiteral("garbage"));
        QFile g(garbage);
        QVERIFY(g.open(QIODevice::WriteOnly));
        g.write(QByteArray(4096, '\x01'));
        g.close();
        const QList<QPair<QString, LexiconStore::Result>> cases = {
            {images.filePath(QStringLiteral("missing.db")), LexiconStore::Result::ImageUnreadable},
            {garbage, LexiconStore::Result::OpenFailed},
            {noTable, LexiconStore::Result::QueryFailed},
        };
        for (const auto& [image, result] : cases) {
            LexiconSession session(image);
            QCOMPARE(session.start(dir.path()), result);
            QCOMPARE(session.count(), 0);
        }
    }
};

QTEST_GUILESS_MAIN(TestLexiconSession)
#include "tst_lexiconsession.moc"
