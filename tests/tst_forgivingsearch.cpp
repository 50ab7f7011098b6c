// The forgiving search (accents and case forgiven) on real SQLite files: a table of cases, the
// count the window offers when the written search finds nothing, and a differential test against
// a reference folded and matched here, independently, with Qt's normalisation and LIKE's rules.
// Every case runs on a file with the folded table that lexicon-tool builds, as the program reads
// it; where the bench is built, also through the bench's SQL function on a file without the
// table (the design the table replaced, measured against it: a wrong answer there would make the
// measurement meaningless).
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <functional>

#include "lexiconfixtures.h"
#include "lexiconmodel.h"
#include "lexiconstore.h"
#include "textfold.h"
#ifdef QUENDRA_FOLD_SQL_FUNCTION
#include "foldsqlfunction.h"
#endif

namespace {

using Rows = QList<QPair<QString, QString>>;

const Rows kRows = {
    {QStringLiteral("Ab ovo"), QStringLiteral("a kezdetektől")},
    {QStringLiteral("ÁRVÍZTŰRŐ"), QStringLiteral("tükörfúrógép")},
    {QStringLiteral("árvíztűrő"), QStringLiteral("kis betűkkel")},
    {QStringLiteral("l'art pour l'art"), QStringLiteral("(fr.) a művészet önmagáért")},
    {QStringLiteral("Őrült ÉLET"), QStringLiteral("NAGYBETŰS")},
    {QStringLiteral("középkori"), QStringLiteral("a Középkorból való")},
    {QStringLiteral("50% off"), QStringLiteral("százalék")},
    {QStringLiteral("a_b"), QStringLiteral("aláhúzás")},
    {QStringLiteral("axb"), QStringLiteral("x a közepén")},
    {QStringLiteral("λόγος"), QStringLiteral("szó, értelem (gör.)")},
    {QStringLiteral("ЖИЗНЬ"), QStringLiteral("élet (orosz)")},
    {QStringLiteral("Straße"), QStringLiteral("utca (ném.)")},
    {QStringLiteral("e\u0301le\u0301t"), QStringLiteral("külön írt ékezetek")},
    {QString(), QStringLiteral("csak jelentés")},
    {QStringLiteral("csak kifejezés"), QString()},
    {QStringLiteral("  szóközök"), QStringLiteral("elöl és hátul")},
    {QStringLiteral("Ça ira"), QStringLiteral("francia dal")},
};

// The ways the forgiving search can read a file, as data rows of a test: `table` true is the
// program's own (the model over the folded table), false the bench's SQL function.
void forEachStorage(const QString& name, const std::function<void(QTestData&)>& values) {
    values(QTest::newRow(qPrintable(QStringLiteral("table: ") + name)) << true);
#ifdef QUENDRA_FOLD_SQL_FUNCTION
    values(QTest::newRow(qPrintable(QStringLiteral("function: ") + name)) << false);
#endif
}

QStringList shownRows(LexiconModel& model) {
    QStringList out;
    for (int r = 0; r < model.rowCount(); ++r)
        out << model.term(r) + QLatin1Char('\t') + model.meaning(r);
    return out;
}

// What a forgiving search lists ("term\tmeaning", trailing blanks cut as the grid shows them)
// and what it counts.
struct Listing {
    bool ok = false;
    QString error;
    qint64 count = -1;
    QStringList rows;
};

Listing listForgiving(const QSqlDatabase& db, const QString& text, bool table,
                      int cachedPages = 200) {
    Listing out;
    if (table) {
        LexiconModel model(nullptr, cachedPages);
        out.ok = model.open(db, LexiconQuery::search(text, SearchMode::Forgiving));
        out.error = model.lastError();
        out.count = model.recordCount();
        out.rows = shownRows(model);
        return out;
    }
#ifdef QUENDRA_FOLD_SQL_FUNCTION
    if (!FoldSqlFunction::install(db, &out.error)) return out;
    const QString core = TextFold::foldSearchText(text);
    const QString where =
        QStringLiteral(" FROM Data WHERE %1(?, A, B)").arg(QLatin1String(FoldSqlFunction::kName));
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.prepare(QStringLiteral("SELECT COUNT(*)") + where)) return out;
    q.addBindValue(core);
    if (!q.exec() || !q.next()) return out;
    out.count = q.value(0).toLongLong();
    q.finish();
    if (!q.prepare(QStringLiteral("SELECT A, B") + where + QStringLiteral(" ORDER BY rowid")))
        return out;
    q.addBindValue(core);
    if (!q.exec()) return out;
    while (q.next())
        out.rows << LexiconModel::trimTrailing(q.value(0).toString()) + QLatin1Char('\t') +
                        LexiconModel::trimTrailing(q.value(1).toString());
    out.ok = true;
#endif
    return out;
}

// ---- the reference: written here without the program's fold or matcher ----------------------

QList<uint> referenceFold(const QString& s) {
    QString kept;
    for (QChar ch : s.normalized(QString::NormalizationForm_D)) kept += ch;
    // Marks may lie outside the BMP: drop them by code point.
    QList<uint> points;
    for (uint c : kept.toUcs4())
        if (!QChar::isMark(char32_t(c))) points << c;
    QString lower =
        QString::fromUcs4(reinterpret_cast<const char32_t*>(points.constData()), points.size())
            .toLower();
    // Ligatures and sharp s spelt out, typographic apostrophes plain.
    lower.replace(QStringLiteral("æ"), QStringLiteral("ae"))
        .replace(QStringLiteral("œ"), QStringLiteral("oe"))
        .replace(QStringLiteral("ß"), QStringLiteral("ss"))
        .replace(QChar(0x2019), QLatin1Char('\''))
        .replace(QChar(0x02BC), QLatin1Char('\''));
    QList<uint> out;
    for (uint c : lower.toUcs4()) out << c;
    return out;
}

// LIKE on code points ('%' any run, '_' any one), anchored at both ends, with the classic
// remember-the-last-star backtracking. Both sides are already folded.
bool likeMatches(const QList<uint>& text, const QList<uint>& pattern) {
    qsizetype t = 0, p = 0, starP = -1, starT = 0;
    while (t < text.size()) {
        if (p < pattern.size() && pattern[p] == '%') {
            starP = p++;
            starT = t;
        } else if (p < pattern.size() && (pattern[p] == '_' || pattern[p] == text[t])) {
            ++p;
            ++t;
        } else if (starP >= 0) {
            p = starP + 1;
            t = ++starT;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '%') ++p;
    return p == pattern.size();
}

// Texts a user may type: pieces of real entries in capitals or stripped of accents by hand,
// accented letters, separately typed marks, wildcards, apostrophes, spaces at the ends, Greek
// and Cyrillic, characters beyond the BMP.
QString generate(QRandomGenerator& rng, const QStringList& words) {
    static const QString accented = QStringLiteral("áéíóöőúüűÁÉÍÓÖŐÚÜŰàçñßøæœłŁİŒÆ’ʼ");
    static const QString foreign = QStringLiteral("λόγοςΛΌΓΟΣἈθῆναιжизньЁЛКАЙ한");
    static const QString marks = QStringLiteral("\u0301\u0308\u030B\u0327\u0303");
    static const QString plain = QStringLiteral("aeiouklmnrst");
    QString out;
    const int pieces = 1 + int(rng.bounded(4));
    for (int p = 0; p < pieces; ++p) {
        switch (rng.bounded(9)) {
            case 0:
            case 1:
            case 2: {
                const QString& w = words[int(rng.bounded(words.size()))];
                QString piece =
                    w.mid(int(rng.bounded(qMax(1, int(w.size()) - 2))), 1 + int(rng.bounded(6)));
                const int how = int(rng.bounded(4));
                if (how == 0) piece = piece.toUpper();
                if (how == 1) {  // accents left out by hand
                    QString bare;
                    for (QChar c : piece.normalized(QString::NormalizationForm_D))
                        if (!c.isMark()) bare += c;
                    piece = bare;
                }
                out += piece;
                break;
            }
            case 3:
                out += accented[int(rng.bounded(accented.size()))];
                break;
            case 4:
                out += foreign[int(rng.bounded(foreign.size()))];
                break;
            case 5:
                out += marks[int(rng.bounded(marks.size()))];
                break;
            case 6:
                out += QString(1 + int(rng.bounded(2)), QLatin1Char(rng.bounded(2) ? '%' : '_'));
                break;
            case 7:
                out += QString(int(rng.bounded(1, 3)), QLatin1Char(' ')) +
                       (rng.bounded(2) ? QStringLiteral("'") : QStringLiteral("😀"));
                break;
            default:
                out += plain[int(rng.bounded(plain.size()))];
                break;
        }
    }
    if (rng.bounded(4) == 0) out = QStringLiteral("  ") + out + QStringLiteral(" \t");
    return out;
}

}  // namespace

class TestForgivingSearch : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void semantics_data() {
        QTest::addColumn<bool>("table");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");
        QStringList all;
        for (const auto& r : kRows) all << LexiconModel::trimTrailing(r.first);
        const QString elet = QStringLiteral("e\u0301le\u0301t");
        forEachStorage(QStringLiteral("small accented"), [&](QTestData& d) {
            d << QStringLiteral("élet")
              << QStringList{QStringLiteral("Őrült ÉLET"), QStringLiteral("ЖИЗНЬ"), elet};
        });
        forEachStorage(QStringLiteral("capitals"), [&](QTestData& d) {
            d << QStringLiteral("ELET")
              << QStringList{QStringLiteral("Őrült ÉLET"), QStringLiteral("ЖИЗНЬ"), elet};
        });
        forEachStorage(QStringLiteral("accents left out"), [&](QTestData& d) {
            d << QStringLiteral("kozepkori") << QStringList{QStringLiteral("középkori")};
        });
        forEachStorage(QStringLiteral("double acute capitals"), [&](QTestData& d) {
            d << QStringLiteral("ŐRÜLT") << QStringList{QStringLiteral("Őrült ÉLET")};
        });
        forEachStorage(QStringLiteral("double acute small finds both"), [&](QTestData& d) {
            d << QStringLiteral("árvíztűrő")
              << QStringList{QStringLiteral("ÁRVÍZTŰRŐ"), QStringLiteral("árvíztűrő")};
        });
        forEachStorage(QStringLiteral("ű and u alike"), [&](QTestData& d) {
            d << QStringLiteral("TUKORFUROGEP") << QStringList{QStringLiteral("ÁRVÍZTŰRŐ")};
        });
        forEachStorage(QStringLiteral("spaces at both ends trimmed"), [&](QTestData& d) {
            d << QStringLiteral("  élet \t")
              << QStringList{QStringLiteral("Őrült ÉLET"), QStringLiteral("ЖИЗНЬ"), elet};
        });
        forEachStorage(QStringLiteral("mark typed separately in the text"), [&](QTestData& d) {
            d << QStringLiteral("E\u0301LET")
              << QStringList{QStringLiteral("Őrült ÉLET"), QStringLiteral("ЖИЗНЬ"), elet};
        });
        forEachStorage(QStringLiteral("apostrophe is literal"), [&](QTestData& d) {
            d << QStringLiteral("L'ART") << QStringList{QStringLiteral("l'art pour l'art")};
        });
        forEachStorage(QStringLiteral("lone quote"), [&](QTestData& d) {
            d << QStringLiteral("'") << QStringList{QStringLiteral("l'art pour l'art")};
        });
        forEachStorage(QStringLiteral("underscore is one character"), [&](QTestData& d) {
            d << QStringLiteral("A_B") << QStringList{QStringLiteral("a_b"), QStringLiteral("axb")};
        });
        forEachStorage(QStringLiteral("percent inside"), [&](QTestData& d) {
            d << QStringLiteral("50%") << QStringList{QStringLiteral("50% off")};
        });
        forEachStorage(QStringLiteral("percent between accented"), [&](QTestData& d) {
            d << QStringLiteral("ARV%TURO")
              << QStringList{QStringLiteral("ÁRVÍZTŰRŐ"), QStringLiteral("árvíztűrő")};
        });
        forEachStorage(QStringLiteral("Greek capitals"), [&](QTestData& d) {
            d << QStringLiteral("ΛΌΓΟ") << QStringList{QStringLiteral("λόγος")};
        });
        forEachStorage(QStringLiteral("Cyrillic small"), [&](QTestData& d) {
            d << QStringLiteral("жизнь") << QStringList{QStringLiteral("ЖИЗНЬ")};
        });
        forEachStorage(QStringLiteral("ß becomes ss"), [&](QTestData& d) {
            d << QStringLiteral("strasse") << QStringList{QStringLiteral("Straße")};
        });
        forEachStorage(QStringLiteral("typographic apostrophe typed"), [&](QTestData& d) {
            d << QStringLiteral("L’ART") << QStringList{QStringLiteral("l'art pour l'art")};
        });
        forEachStorage(QStringLiteral("ß folds with case"), [&](QTestData& d) {
            d << QStringLiteral("STRAßE") << QStringList{QStringLiteral("Straße")};
        });
        forEachStorage(QStringLiteral("cedilla"), [&](QTestData& d) {
            d << QStringLiteral("CA")
              << QStringList{QStringLiteral("Straße"), QStringLiteral("Ça ira")};
        });
        forEachStorage(QStringLiteral("empty text lists every row"),
                       [&](QTestData& d) { d << QString() << all; });
        forEachStorage(QStringLiteral("only spaces list every row"),
                       [&](QTestData& d) { d << QStringLiteral("   ") << all; });
        forEachStorage(QStringLiteral("percent lists every row"),
                       [&](QTestData& d) { d << QStringLiteral("%") << all; });
        forEachStorage(QStringLiteral("statement words stay text"),
                       [&](QTestData& d) { d << QStringLiteral("' OR 1=1 --") << QStringList{}; });
        forEachStorage(QStringLiteral("no hits"),
                       [&](QTestData& d) { d << QStringLiteral("zzz") << QStringList{}; });
    }
    void semantics() {
        QFETCH(bool, table);
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        OpenedLexicon fx(kRows, table);
        QVERIFY(fx.ok);
        const Listing found = listForgiving(fx.db(), text, table);
        QVERIFY2(found.ok, qPrintable(found.error));
        QStringList terms;
        for (const QString& row : found.rows) terms << row.section(QLatin1Char('\t'), 0, 0);
        QCOMPARE(terms, expected);
        QCOMPARE(found.count, qint64(expected.size()));
    }

    // Paging and counting are the written search's: a few hundred hits read back in row-id
    // order however few pages the model keeps.
    void pagesLikeTheWrittenSearch() {
        Rows rows;
        for (int i = 1; i <= 1234; ++i)
            rows.append(
                {QStringLiteral("t%1").arg(i, 4, 10, QLatin1Char('0')),
                 i % 3 == 0 ? QStringLiteral("HÁROMMAL osztható") : QStringLiteral("egyéb")});
        OpenedLexicon fx(rows);
        LexiconModel model(nullptr, 2);
        QVERIFY(model.open(fx.db(), LexiconQuery::search(QStringLiteral("hárommal"))));
        QCOMPARE(model.recordCount(), qint64(0));
        QVERIFY(model.open(
            fx.db(), LexiconQuery::search(QStringLiteral("harommal"), SearchMode::Forgiving)));
        QCOMPARE(model.recordCount(), qint64(411));
        const QStringList hits = shownRows(model);
        QCOMPARE(hits.size(), 411);
        QCOMPARE(hits.first(), QStringLiteral("t0003\tHÁROMMAL osztható"));
        QCOMPARE(hits.last(), QStringLiteral("t1233\tHÁROMMAL osztható"));
        QCOMPARE(model.term(200), QStringLiteral("t0603"));
    }

    // What the window offers when the written search finds nothing.
    void offerCount_data() {
        QTest::addColumn<bool>("table");
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("written");
        QTest::addColumn<qint64>("forgiving");
        forEachStorage(QStringLiteral("capitals find little written"), [&](QTestData& d) {
            d << QStringLiteral("ÉLET") << qint64(1) << qint64(3);
        });
        forEachStorage(QStringLiteral("accents left out"), [&](QTestData& d) {
            d << QStringLiteral("arvizturo") << qint64(0) << qint64(2);
        });
        forEachStorage(QStringLiteral("nothing either way"),
                       [&](QTestData& d) { d << QStringLiteral("zzz") << qint64(0) << qint64(0); });
        forEachStorage(QStringLiteral("same either way"), [&](QTestData& d) {
            d << QStringLiteral("l'art") << qint64(1) << qint64(1);
        });
    }
    void offerCount() {
        QFETCH(bool, table);
        QFETCH(QString, text);
        QFETCH(qint64, written);
        QFETCH(qint64, forgiving);
        OpenedLexicon fx(kRows, table);
        QVERIFY(fx.ok);
        QString error;
        QCOMPARE(LexiconQuery::count(fx.db(), LexiconQuery::search(text), &error).value_or(-1),
                 written);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        if (table) {
            QCOMPARE(LexiconQuery::count(fx.db(), LexiconQuery::search(text, SearchMode::Forgiving),
                                         &error)
                         .value_or(-1),
                     forgiving);
            QVERIFY2(error.isEmpty(), qPrintable(error));
        } else {
            const Listing found = listForgiving(fx.db(), text, table);
            QVERIFY2(found.ok, qPrintable(found.error));
            QCOMPARE(found.count, forgiving);
        }
    }

    // A file without the folded table (not one lexicon-tool builds) is not searched forgiving:
    // no count, no rows, and the reason instead. The written search still works on it.
    void forgivingRefusedWithoutFoldedTable() {
        OpenedLexicon fx(kRows, false);
        QVERIFY(fx.ok);
        QString error;
        QVERIFY(!LexiconQuery::count(
                     fx.db(), LexiconQuery::search(QStringLiteral("élet"), SearchMode::Forgiving),
                     &error)
                     .has_value());
        QCOMPARE(error, QStringLiteral("A lexikonfájlban nincs meg az ékezet nélküli keresés "
                                       "táblája (Folded), ezért ez a keresés nem futhat."));
        LexiconModel model;
        QVERIFY(!model.open(fx.db(),
                            LexiconQuery::search(QStringLiteral("élet"), SearchMode::Forgiving)));
        QCOMPARE(model.lastError(), error);
        QCOMPARE(model.rowCount(), 0);
        QVERIFY2(model.open(fx.db(), LexiconQuery::search(QStringLiteral("ÉLET"))),
                 qPrintable(model.lastError()));
        QCOMPARE(model.term(0), QStringLiteral("Őrült ÉLET"));
    }

    // A connection that is not open cannot count: no number, a reason instead.
    void offerCountOnClosedConnection() {
        QString error;
        QSqlDatabase none;
        QVERIFY(!LexiconQuery::count(
                     none, LexiconQuery::search(QStringLiteral("a"), SearchMode::Forgiving), &error)
                     .has_value());
        QVERIFY(!error.isEmpty());
    }

    // A few thousand generated texts over a real lexicon file: the rows the forgiving search
    // lists equal the rows whose folded term or meaning LIKE-matches the folded, trimmed text.
    void agreesWithReference_data() {
        QTest::addColumn<bool>("table");
        forEachStorage(QStringLiteral("generated texts"), [](QTestData&) {});
    }
    void agreesWithReference() {
        QFETCH(bool, table);
        Rows rows;
        const Rows shipped = shippedEntries();
        for (qsizetype i = 0; i < shipped.size(); i += 5) rows << shipped[i];
        rows << kRows;
        rows << QPair<QString, QString>{QStringLiteral("ἈΘῆναι"), QStringLiteral("Athén (gör.)")}
             << QPair<QString, QString>{QStringLiteral("ЙОД"), QStringLiteral("jód, orosz írással")}
             << QPair<QString, QString>{QStringLiteral("한글"), QStringLiteral("koreai írás 😀")}
             << QPair<QString, QString>{QStringLiteral("İSTANBUL"), QStringLiteral("török város")}
             << QPair<QString, QString>{QStringLiteral("o\u030B\u0301r"),
                                        QStringLiteral("két jel")};
        OpenedLexicon fx(rows, table);
        QVERIFY(fx.ok);

        struct Folded {
            QList<uint> term, meaning;
            bool termNull, meaningNull;
            QString shown;
        };
        std::vector<Folded> folded;
        QStringList words;
        for (const auto& r : rows) {
            folded.push_back({referenceFold(r.first), referenceFold(r.second), r.first.isNull(),
                              r.second.isNull(),
                              LexiconModel::trimTrailing(r.first) + QLatin1Char('\t') +
                                  LexiconModel::trimTrailing(r.second)});
            if (!r.first.isEmpty()) words << r.first;
            if (!r.second.isEmpty()) words << r.second.left(40);
        }

        QRandomGenerator rng(14);
        // Three thousand by default; the sanitizer build, many times slower, runs fewer.
        const int texts = qEnvironmentVariableIntValue("QUENDRA_FOLD_TEXTS") > 0
                              ? qEnvironmentVariableIntValue("QUENDRA_FOLD_TEXTS")
                              : 3000;
        int withHits = 0, forgivingOnly = 0;
        for (int i = 0; i < texts; ++i) {
            const QString text = generate(rng, words);
            QList<uint> pattern{'%'};
            pattern << referenceFold(text.trimmed()) << '%';
            QStringList expected;
            for (const Folded& f : folded) {
                if ((!f.termNull && likeMatches(f.term, pattern)) ||
                    (!f.meaningNull && likeMatches(f.meaning, pattern)))
                    expected << f.shown;
            }
            const Listing found = listForgiving(fx.db(), text, table, 4);
            QVERIFY2(found.ok, qPrintable(found.error));
            QCOMPARE(found.count, qint64(expected.size()));
            const QStringList& got = found.rows;
            if (got != expected) qWarning("text: %s", qPrintable(text));
            QCOMPARE(got, expected);
            if (!expected.isEmpty()) {
                ++withHits;
                if (LexiconQuery::count(fx.db(), LexiconQuery::search(text)) == 0) ++forgivingOnly;
            }
        }
        qInfo("%d of %d texts found something, %d only when forgiving", withHits, texts,
              forgivingOnly);
        QVERIFY2(withHits > texts / 5, "the generator should produce texts that find something");
        QVERIFY2(forgivingOnly > texts / 20, "and texts that only the forgiving search finds");
    }

    // The image lexicon-tool builds: Data as the source has it, and beside it one folded row
    // per row of Data under the same row id.
    void shippedImageHasItsFoldedCopy() {
        QTemporaryDir dir;
        LexiconStore store;
        QCOMPARE(store.writeOut(dir.path()), LexiconStore::Result::Ok);
        QCOMPARE(store.connect(), LexiconStore::Result::Ok);
        QSqlQuery q(store.database());
        QVERIFY(
            q.exec(QStringLiteral("SELECT d.A, d.B, f.A, f.B, f.id = d.rowid FROM Data d "
                                  "LEFT JOIN Folded f ON f.id = d.rowid ORDER BY d.rowid")));
        const Rows shipped = shippedEntries();
        qsizetype i = 0;
        while (q.next()) {
            QVERIFY(i < shipped.size());
            QCOMPARE(q.value(0).toString(), shipped[i].first);
            QCOMPARE(q.value(1).toString(), shipped[i].second);
            QVERIFY(q.value(4).toBool());
            const auto asText = [](const QList<uint>& p) {
                return QString::fromUcs4(reinterpret_cast<const char32_t*>(p.constData()),
                                         p.size());
            };
            QCOMPARE(q.value(2).toString(), asText(referenceFold(shipped[i].first)));
            QCOMPARE(q.value(3).toString(), asText(referenceFold(shipped[i].second)));
            ++i;
        }
        QCOMPARE(i, shipped.size());
        q.finish();
        QVERIFY(q.exec(QStringLiteral("SELECT COUNT(*) FROM Folded")) && q.next());
        QCOMPARE(q.value(0).toLongLong(), qint64(shipped.size()));
    }
};

QTEST_GUILESS_MAIN(TestForgivingSearch)
#include "tst_forgivingsearch.moc"
