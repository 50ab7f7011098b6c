// The grid's rows are kept in memory a bounded number of pages at a time: scrolling through a
// lexicon larger than that drops the oldest pages, so a row scrolled past long ago is read from
// the file again, while the pages just seen are not. Page reads are counted on the connection
// itself, by SQLite's statement trace.
#include <sqlite3.h>

#include <QSqlDatabase>
#include <QTest>
#include <cstring>

#include "lexiconfixtures.h"
#include "lexiconmodel.h"
#include "sqlitehandle.h"

namespace {

// Counts the model's page reads (its page statement run against the file) while it lives.
class PageReads {
public:
    explicit PageReads(const QSqlDatabase& db) : m_handle(SqliteHandle::of(db)) {
        if (!m_handle) qFatal("not an SQLite connection");
        sqlite3_trace_v2(m_handle, SQLITE_TRACE_STMT, &PageReads::traced, this);
    }
    ~PageReads() { sqlite3_trace_v2(m_handle, 0, nullptr, nullptr); }
    PageReads(const PageReads&) = delete;
    PageReads& operator=(const PageReads&) = delete;
    int count() const { return m_count; }

private:
    static int traced(unsigned, void* self, void* statement, void*) {
        // The count statement has no LIMIT; every page statement has one.
        const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(statement));
        if (sql && std::strstr(sql, "LIMIT")) ++static_cast<PageReads*>(self)->m_count;
        return 0;
    }
    sqlite3* m_handle;
    int m_count = 0;
};

QString termOf(int row) {
    return QStringLiteral("kifejezés %1").arg(row, 5, 10, QLatin1Char('0'));
}

}  // namespace

class TestPageCache : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void oldPagesAreDropped_data() {
        QTest::addColumn<int>("keptPages");
        QTest::addColumn<int>("rows");
        QTest::newRow("3 of 20 pages kept") << 3 << 20 * LexiconModel::kPageSize;
        QTest::newRow("10 of 24 pages kept, the last one short")
            << 10 << 23 * LexiconModel::kPageSize + 17;
    }
    void oldPagesAreDropped() {
        QFETCH(int, keptPages);
        QFETCH(int, rows);
        QList<QPair<QString, QString>> data;
        for (int r = 0; r < rows; ++r) data.append({termOf(r), QStringLiteral("jelentés")});
        OpenedLexicon fx(data);
        QVERIFY(fx.ok);
        PageReads reads(fx.db());
        LexiconModel model(nullptr, keptPages);
        QVERIFY2(model.open(fx.db(), LexiconQuery::all()), qPrintable(model.lastError()));
        QCOMPARE(reads.count(), 1);  // the first page, read when the list opens

        // Scrolled through from top to bottom: every page read once, in turn.
        const int pages = (rows + LexiconModel::kPageSize - 1) / LexiconModel::kPageSize;
        for (int r = 0; r < rows; ++r) QCOMPARE(model.term(r), termOf(r));
        QCOMPARE(reads.count(), pages);

        // The last pages seen are still in memory, newest first: no read for them.
        for (int r = rows - 1; r >= (pages - keptPages) * LexiconModel::kPageSize; --r)
            QCOMPARE(model.term(r), termOf(r));
        QCOMPARE(reads.count(), pages);

        // Row 0 was dropped long ago: it comes from the file again, once.
        QCOMPARE(model.term(0), termOf(0));
        QCOMPARE(reads.count(), pages + 1);
        QCOMPARE(model.meaning(1), QStringLiteral("jelentés"));
        QCOMPARE(reads.count(), pages + 1);
    }
};

QTEST_GUILESS_MAIN(TestPageCache)
#include "tst_pagecache.moc"
