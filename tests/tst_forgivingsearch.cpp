// The forgiving search (accents and case forgiven) on real SQLite files: a table of cases, the
// count the window offers when the written search finds nothing, and a differential test against
// a reference folded and matched here, independently, with Qt's normalisation and LIKE's rules.
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QTest>

#include "lexiconmodel.h"
#include "lexiconstore.h"
#include "testsupport.h"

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

// A store opened on a fixture image in its own directory.
class Opened {
public:
    explicit Opened(const Rows& rows) {
        const QString image = m_dir.filePath(QStringLiteral("image.db"));
        makeLexicon(image, rows);
        m_store = std::make_unique<LexiconStore>(image);
        QDir(m_dir.path()).mkdir(QStringLiteral("run"));
        ok = m_store->writeOut(m_dir.filePath(QStringLiteral("run"))) == LexiconStore::Result::Ok &&
             m_store->connect() == LexiconStore::Result::Ok;
    }
    QSqlDatabase db() const { return m_store->database(); }
    bool ok = false;

private:
    QTemporaryDir m_dir;
    std::unique_ptr<LexiconStore> m_store;
};

QStringList shownRows(LexiconModel& model) {
    while (model.canFetchMore(QModelIndex())) model.fetchMore(QModelIndex());
    QStringList out;
    for (int r = 0; r < model.rowCount(); ++r)
        out << model.term(r) + QLatin1Char('\t') + model.meaning(r);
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
    QList<uint> lower;
    for (uint c :
         QString::fromUcs4(reinterpret_cast<const char32_t*>(points.constData()), points.size())
             .toLower()
             .toUcs4())
        lower << c;
    return lower;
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
    static const QString accented = QStringLiteral("áéíóöőúüűÁÉÍÓÖŐÚÜŰàçñßøæœłŁİ");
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
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");
        QStringList all;
        for (const auto& r : kRows) all << LexiconModel::trimTrailing(r.first);
        const QString elet = QStringLiteral("e\u0301le\u0301t");
        QTest::newRow("small accented")
            << QStringLiteral("élet")
            << QStringList{QStringLiteral("Őrült ÉLET"), QStringLiteral("ЖИЗНЬ"), elet};
        QTest::newRow("capitals") << QStringLiteral("ELET")
                                  << QStringList{QStringLiteral("Őrült ÉLET"),
                                                 QStringLiteral("ЖИЗНЬ"), elet};
        QTest::newRow("accents left out")
            << QStringLiteral("kozepkori") << QStringList{QStringLiteral("középkori")};
        QTest::newRow("double acute capitals")
            << QStringLiteral("ŐRÜLT") << QStringList{QStringLiteral("Őrült ÉLET")};
        QTest::newRow("double acute small finds both")
            << QStringLiteral("árvíztűrő")
            << QStringList{QStringLiteral("ÁRVÍZTŰRŐ"), QStringLiteral("árvíztűrő")};
        QTest::newRow("ű and u alike")
            << QStringLiteral("TUKORFUROGEP") << QStringList{QStringLiteral("ÁRVÍZTŰRŐ")};
        QTest::newRow("spaces at both ends trimmed")
            << QStringLiteral("  élet \t")
            << QStringList{QStringLiteral("Őrült ÉLET"), QStringLiteral("ЖИЗНЬ"), elet};
        QTest::newRow("mark typed separately in the text")
            << QStringLiteral("E\u0301LET")
            << QStringList{QStringLiteral("Őrült ÉLET"), QStringLiteral("ЖИЗНЬ"), elet};
        QTest::newRow("apostrophe is literal")
            << QStringLiteral("L'ART") << QStringList{QStringLiteral("l'art pour l'art")};
        QTest::newRow("lone quote")
            << QStringLiteral("'") << QStringList{QStringLiteral("l'art pour l'art")};
        QTest::newRow("underscore is one character")
            << QStringLiteral("A_B") << QStringList{QStringLiteral("a_b"), QStringLiteral("axb")};
        QTest::newRow("percent inside")
            << QStringLiteral("50%") << QStringList{QStringLiteral("50% off")};
        QTest::newRow("percent between accented")
            << QStringLiteral("ARV%TURO")
            << QStringList{QStringLiteral("ÁRVÍZTŰRŐ"), QStringLiteral("árvíztűrő")};
        QTest::newRow("Greek capitals")
            << QStringLiteral("ΛΌΓΟ") << QStringList{QStringLiteral("λόγος")};
        QTest::newRow("Cyrillic small")
            << QStringLiteral("жизнь") << QStringList{QStringLiteral("ЖИЗНЬ")};
        QTest::newRow("ß does not become ss") << QStringLiteral("strasse") << QStringList{};
        QTest::newRow("ß folds with case")
            << QStringLiteral("STRAßE") << QStringList{QStringLiteral("Straße")};
        QTest::newRow("cedilla") << QStringLiteral("CA")
                                 << QStringList{QStringLiteral("Straße"), QStringLiteral("Ça ira")};
        QTest::newRow("empty text lists every row") << QString() << all;
        QTest::newRow("only spaces list every row") << QStringLiteral("   ") << all;
        QTest::newRow("percent lists every row") << QStringLiteral("%") << all;
        QTest::newRow("statement words stay text")
            << QStringLiteral("' OR 1=1 --") << QStringList{};
        QTest::newRow("no hits") << QStringLiteral("zzz") << QStringList{};
    }
    void semantics() {
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        Opened fx(kRows);
        QVERIFY(fx.ok);
        LexiconModel model;
        QVERIFY2(model.open(fx.db(), LexiconQuery::search(text, SearchMode::Forgiving)),
                 qPrintable(model.lastError()));
        QCOMPARE(model.recordCount(), qint64(expected.size()));
        QStringList terms;
        for (const QString& row : shownRows(model)) terms << row.section(QLatin1Char('\t'), 0, 0);
        QCOMPARE(terms, expected);
    }

    // Paging and counting are the written search's: a few hundred hits read back in row-id
    // order however few pages the model keeps.
    void pagesLikeTheWrittenSearch() {
        Rows rows;
        for (int i = 1; i <= 1234; ++i)
            rows.append(
                {QStringLiteral("t%1").arg(i, 4, 10, QLatin1Char('0')),
                 i % 3 == 0 ? QStringLiteral("HÁROMMAL osztható") : QStringLiteral("egyéb")});
        Opened fx(rows);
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
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("written");
        QTest::addColumn<qint64>("forgiving");
        QTest::newRow("capitals find little written")
            << QStringLiteral("ÉLET") << qint64(1) << qint64(3);
        QTest::newRow("accents left out") << QStringLiteral("arvizturo") << qint64(0) << qint64(2);
        QTest::newRow("nothing either way") << QStringLiteral("zzz") << qint64(0) << qint64(0);
        QTest::newRow("same either way") << QStringLiteral("l'art") << qint64(1) << qint64(1);
    }
    void offerCount() {
        QFETCH(QString, text);
        QFETCH(qint64, written);
        QFETCH(qint64, forgiving);
        Opened fx(kRows);
        QVERIFY(fx.ok);
        QString error;
        QCOMPARE(LexiconQuery::count(fx.db(), LexiconQuery::search(text), &error).value_or(-1),
                 written);
        QCOMPARE(
            LexiconQuery::count(fx.db(), LexiconQuery::search(text, SearchMode::Forgiving), &error)
                .value_or(-1),
            forgiving);
        QVERIFY2(error.isEmpty(), qPrintable(error));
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
    void agreesWithReference() {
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
        Opened fx(rows);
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
        LexiconModel model(nullptr, 4);
        const int texts = 3000;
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
            QVERIFY2(model.open(fx.db(), LexiconQuery::search(text, SearchMode::Forgiving)),
                     qPrintable(model.lastError()));
            QCOMPARE(model.recordCount(), qint64(expected.size()));
            const QStringList got = shownRows(model);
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
};

QTEST_GUILESS_MAIN(TestForgivingSearch)
#include "tst_forgivingsearch.moc"
