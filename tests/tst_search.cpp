// Search semantics and on-demand fetching of the grid's rows, on small real SQLite files.
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QTest>

#include "lexiconfixtures.h"
#include "lexiconmodel.h"
#include "lexiconstore.h"

namespace {

const QList<QPair<QString, QString>> kRows = {
    {QStringLiteral("Ab ovo"), QStringLiteral("a kezdetektől")},
    {QStringLiteral("ÁRVÍZTŰRŐ"), QStringLiteral("tükörfúrógép")},
    {QStringLiteral("árvíztűrő"), QStringLiteral("kis betűkkel")},
    {QStringLiteral("l'art pour l'art"), QStringLiteral("(fr.) a művészet önmagáért")},
    {QStringLiteral("R&B"), QStringLiteral("rhythm and blues")},
    {QStringLiteral("Hurrá!!"), QStringLiteral("két felkiáltójel")},
    {QStringLiteral("50% off"), QStringLiteral("százalék")},
    {QStringLiteral("a_b"), QStringLiteral("aláhúzás")},
    {QStringLiteral("axb"), QStringLiteral("x a közepén")},
    {QString(), QStringLiteral("csak jelentés")},
    {QStringLiteral("csak kifejezés"), QString()},
    {QStringLiteral("trailing \t"), QStringLiteral("szóköz a végén \t\n")},
    {QStringLiteral("QUOD"), QStringLiteral("Quod erat demonstrandum")},
};

QStringList terms(LexiconModel& model) {
    QStringList out;
    for (int r = 0; r < model.rowCount(); ++r) out << model.data(model.index(r, 0)).toString();
    return out;
}

}  // namespace

class TestSearch : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void semantics_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");
        const QStringList all = {QStringLiteral("Ab ovo"),
                                 QStringLiteral("ÁRVÍZTŰRŐ"),
                                 QStringLiteral("árvíztűrő"),
                                 QStringLiteral("l'art pour l'art"),
                                 QStringLiteral("R&B"),
                                 QStringLiteral("Hurrá!!"),
                                 QStringLiteral("50% off"),
                                 QStringLiteral("a_b"),
                                 QStringLiteral("axb"),
                                 QString(),
                                 QStringLiteral("csak kifejezés"),
                                 QStringLiteral("trailing"),
                                 QStringLiteral("QUOD")};
        QTest::newRow("empty text lists every row") << QString() << all;
        QTest::newRow("ASCII letters fold case")
            << QStringLiteral("AB OVO") << QStringList{QStringLiteral("Ab ovo")};
        QTest::newRow("a text found only in a meaning")
            << QStringLiteral("demonstr") << QStringList{QStringLiteral("QUOD")};
        QTest::newRow("term of one row and meaning of another")
            << QStringLiteral("csak") << QStringList{QString(), QStringLiteral("csak kifejezés")};
        QTest::newRow("small accented finds only small")
            << QStringLiteral("árvíztűrő") << QStringList{QStringLiteral("árvíztűrő")};
        QTest::newRow("capital accented finds only capital")
            << QStringLiteral("ÁRVÍZTŰRŐ") << QStringList{QStringLiteral("ÁRVÍZTŰRŐ")};
        QTest::newRow("apostrophe is literal")
            << QStringLiteral("l'art") << QStringList{QStringLiteral("l'art pour l'art")};
        QTest::newRow("lone quote")
            << QStringLiteral("'") << QStringList{QStringLiteral("l'art pour l'art")};
        QTest::newRow("ampersand reaches SQLite")
            << QStringLiteral("R&B") << QStringList{QStringLiteral("R&B")};
        QTest::newRow("double exclamation")
            << QStringLiteral("!!") << QStringList{QStringLiteral("Hurrá!!")};
        QTest::newRow("percent is a wildcard") << QStringLiteral("%") << all;
        QTest::newRow("percent inside")
            << QStringLiteral("50%") << QStringList{QStringLiteral("50% off")};
        QTest::newRow("underscore is one character")
            << QStringLiteral("a_b") << QStringList{QStringLiteral("a_b"), QStringLiteral("axb")};
        QTest::newRow("statement words stay text")
            << QStringLiteral("' OR 1=1 --") << QStringList{};
        QTest::newRow("no hits") << QStringLiteral("zzz") << QStringList{};
    }
    void semantics() {
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        OpenedLexicon fx(kRows);
        QVERIFY(fx.ok);
        LexiconModel model;
        QVERIFY2(model.open(fx.db(), LexiconQuery::search(text)), qPrintable(model.lastError()));
        QCOMPARE(model.recordCount(), qint64(expected.size()));
        QCOMPARE(terms(model), expected);
    }

    // Trailing blanks and control characters are dropped on display; NULL reads as empty text.
    void displayedValues() {
        OpenedLexicon fx(kRows);
        LexiconModel model;
        QVERIFY(model.open(fx.db(), LexiconQuery::all()));
        QCOMPARE(model.recordCount(), qint64(kRows.size()));
        QCOMPARE(model.term(11), QStringLiteral("trailing"));
        QCOMPARE(model.meaning(11), QStringLiteral("szóköz a végén"));
        QCOMPARE(model.term(9), QString());
        QCOMPARE(model.meaning(10), QString());
        QCOMPARE(model.term(999), QString());
        QCOMPARE(model.term(-1), QString());
        QCOMPARE(model.headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(),
                 QStringLiteral("Kifejezés"));
        QCOMPARE(model.headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(),
                 QStringLiteral("Jelentés"));
    }

    // The grid has every row from the start; their text is read 50 at a time as rows are asked
    // for; far rows read back right, in any order, even when only two pages may stay in memory.
    void fetchesOnDemand() {
        QList<QPair<QString, QString>> rows;
        for (int i = 1; i <= 1234; ++i)
            rows.append(
                {QStringLiteral("t%1").arg(i, 4, 10, QLatin1Char('0')),
                 i % 3 == 0 ? QStringLiteral("hárommal osztható") : QStringLiteral("egyéb")});
        OpenedLexicon fx(rows);
        LexiconModel model(nullptr, 2);
        QVERIFY(model.open(fx.db(), LexiconQuery::all()));
        QCOMPARE(model.recordCount(), qint64(1234));
        QCOMPARE(model.rowCount(), 1234);
        QCOMPARE(model.term(1233), QStringLiteral("t1234"));  // the end first, straight away
        QCOMPARE(terms(model).size(), 1234);
        for (int row : {1233, 5, 620, 49, 50, 0, 1199, 1100, 1149, 1150})
            QCOMPARE(model.term(row), QStringLiteral("t%1").arg(row + 1, 4, 10, QLatin1Char('0')));

        QVERIFY(model.open(fx.db(), LexiconQuery::search(QStringLiteral("HÁROMMAL"))));
        QCOMPARE(model.recordCount(), qint64(0));  // Á is not folded
        QVERIFY(model.open(fx.db(), LexiconQuery::search(QStringLiteral("hárommal"))));
        QCOMPARE(model.recordCount(), qint64(411));
        const QStringList hits = terms(model);
        QCOMPARE(hits.size(), 411);
        QCOMPARE(hits.first(), QStringLiteral("t0003"));
        QCOMPARE(hits.last(), QStringLiteral("t1233"));
        QCOMPARE(model.term(200), QStringLiteral("t0603"));
    }
};

QTEST_GUILESS_MAIN(TestSearch)
#include "tst_search.moc"
