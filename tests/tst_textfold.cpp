// The fold of the forgiving search and the highlight spans of both search modes, as tables.
#include <QTest>

#include "matchhighlighter.h"
#include "textfold.h"

using Spans = QList<MatchSpan>;
Q_DECLARE_METATYPE(SearchMode)

namespace QTest {
template <>
char* toString(const MatchSpan& s) {
    return qstrdup(QByteArray::number(s.start) + '+' + QByteArray::number(s.length));
}
}  // namespace QTest

class TestTextFold : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void fold_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain ASCII lower case")
            << QStringLiteral("Ab Ovo") << QStringLiteral("ab ovo");
        QTest::newRow("Hungarian small accents")
            << QStringLiteral("árvíztűrő tükörfúrógép") << QStringLiteral("arvizturo tukorfurogep");
        QTest::newRow("Hungarian capitals")
            << QStringLiteral("ÁRVÍZTŰRŐ TÜKÖRFÚRÓGÉP") << QStringLiteral("arvizturo tukorfurogep");
        QTest::newRow("double acute alone") << QStringLiteral("őŐűŰ") << QStringLiteral("oouu");
        QTest::newRow("Romance letters")
            << QStringLiteral("Ça, niño, crème brûlée") << QStringLiteral("ca, nino, creme brulee");
        QTest::newRow("letters that do not decompose stay")
            << QStringLiteral("ø ł Ø Ł") << QStringLiteral("ø ł ø ł");
        QTest::newRow("ligatures and sharp s spelt out")
            << QStringLiteral("hors-d’Œuvre Æther Spießbürger ẞ")
            << QStringLiteral("hors-d'oeuvre aether spiessburger ss");
        QTest::newRow("typographic apostrophes plain")
            << QStringLiteral("c’est Oʼahu") << QStringLiteral("c'est o'ahu");
        QTest::newRow("combining marks typed separately")
            << QStringLiteral("e\u0301le\u0301t O\u030B") << QStringLiteral("elet o");
        QTest::newRow("several marks on one letter")
            << QStringLiteral("a\u0301\u0308\u0323x") << QStringLiteral("ax");
        QTest::newRow("Greek") << QStringLiteral("ΛΌΓΟΣ λόγος Ἀθῆναι")
                               << QStringLiteral("λογοσ λογος αθηναι");
        QTest::newRow("Cyrillic") << QStringLiteral("ЖИЗНЬ Йод ёлка")
                                  << QStringLiteral("жизнь иод елка");
        QTest::newRow("apostrophe and signs stay")
            << QStringLiteral("L'Art 50% a_b R&B") << QStringLiteral("l'art 50% a_b r&b");
        QTest::newRow("dotted capital I")
            << QStringLiteral("İstanbul") << QStringLiteral("istanbul");
        QTest::newRow("Hangul decomposes into jamo")
            << QStringLiteral("한") << QStringLiteral("\u1112\u1161\u11AB");
        QTest::newRow("outside the BMP") << QStringLiteral("😀 𝐀") << QStringLiteral("😀 𝐀");
        // A pair of surrogates read as two characters would keep its case and its mark.
        QTest::newRow("letter with case outside the BMP")
            << QStringLiteral("𐐀 𐐨") << QStringLiteral("𐐨 𐐨");
        QTest::newRow("combining mark outside the BMP")
            << QStringLiteral("a\U0001D167b") << QStringLiteral("ab");
        QTest::newRow("empty") << QString() << QString();
    }
    void fold() {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(TextFold::fold(text), expected);
        QCOMPARE(TextFold::fold(TextFold::fold(text)), expected);
    }

    // The cached per-character fold equals Qt's fold of the whole text for every character of
    // the Basic Multilingual Plane, alone and after a letter (reordering of marks, context).
    void foldAgreesWithQtPerCharacter() {
        auto reference = [](const QString& s) {
            const QString d = s.normalized(QString::NormalizationForm_D);
            QString kept;
            for (char32_t c : d.toUcs4())
                if (!QChar::isMark(c)) kept += QString::fromUcs4(&c, 1);
            return kept.toLower()
                .replace(QStringLiteral("æ"), QStringLiteral("ae"))
                .replace(QStringLiteral("œ"), QStringLiteral("oe"))
                .replace(QStringLiteral("ß"), QStringLiteral("ss"))
                .replace(QChar(0x2019), QLatin1Char('\''))
                .replace(QChar(0x02BC), QLatin1Char('\''));
        };
        int checked = 0;
        for (char32_t c = 1; c < 0x10000; ++c) {
            if (c >= 0xD800 && c <= 0xDFFF) continue;
            const QString one = QString::fromUcs4(&c, 1);
            const QString s = QStringLiteral("A") + one + QStringLiteral("Ő");
            if (TextFold::fold(s) != reference(s))
                QFAIL(qPrintable(QStringLiteral("U+%1: %2 vs %3")
                                     .arg(uint(c), 4, 16, QLatin1Char('0'))
                                     .arg(TextFold::fold(s), reference(s))));
            ++checked;
        }
        QCOMPARE(checked, 0x10000 - 1 - 0x800);
    }

    void searchText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("spaces at both ends")
            << QStringLiteral("  Élet \t") << QStringLiteral("elet");
        QTest::newRow("inner spaces stay") << QStringLiteral(" a  b ") << QStringLiteral("a  b");
        QTest::newRow("only spaces") << QStringLiteral("   ") << QString();
    }
    void searchText() {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(TextFold::foldSearchText(text), expected);
    }

    void spans_data() {
        QTest::addColumn<SearchMode>("mode");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<Spans>("expected");
        const auto W = SearchMode::Written;
        const auto F = SearchMode::Forgiving;
        QTest::newRow("written: plain substring")
            << W << QStringLiteral("ovo") << QStringLiteral("Ab ovo") << Spans{{3, 3}};
        QTest::newRow("written: ASCII case folds")
            << W << QStringLiteral("AB") << QStringLiteral("ab ovo, AB") << Spans{{0, 2}, {8, 2}};
        QTest::newRow("written: accented capital does not fold")
            << W << QStringLiteral("ÉLET") << QStringLiteral("élet") << Spans{};
        QTest::newRow("written: every occurrence, adjacent ones apart")
            << W << QStringLiteral("a") << QStringLiteral("aab") << Spans{{0, 1}, {1, 1}};
        QTest::newRow("written: underscore is one character")
            << W << QStringLiteral("a_b") << QStringLiteral("xaőb a_b") << Spans{{1, 3}, {5, 3}};
        QTest::newRow("written: percent spans to the nearest end")
            << W << QStringLiteral("ab%ov") << QStringLiteral("Ab ovo ov ab x ov")
            << Spans{{0, 5}, {10, 7}};
        QTest::newRow("written: percent at the ends adds nothing")
            << W << QStringLiteral("%ovo%") << QStringLiteral("Ab ovo") << Spans{{3, 3}};
        QTest::newRow("written: only wildcards mark nothing")
            << W << QStringLiteral("%%") << QStringLiteral("Ab ovo") << Spans{};
        QTest::newRow("written: text is not trimmed")
            << W << QStringLiteral(" ovo") << QStringLiteral("Ab ovo") << Spans{{2, 4}};
        QTest::newRow("written: apostrophe")
            << W << QStringLiteral("l'a") << QStringLiteral("l'art pour l'art")
            << Spans{{0, 3}, {11, 3}};
        QTest::newRow("written: emoji is one character for underscore")
            << W << QStringLiteral("a_b") << QStringLiteral("a😀b") << Spans{{0, 4}};
        QTest::newRow("forgiving: accents and case")
            << F << QStringLiteral("kozepkor") << QStringLiteral("Középkori") << Spans{{0, 8}};
        QTest::newRow("forgiving: capital accented text")
            << F << QStringLiteral("ÉLET") << QStringLiteral("az élet, Élet")
            << Spans{{3, 4}, {9, 4}};
        QTest::newRow("forgiving: double acute")
            << F << QStringLiteral("tuRO") << QStringLiteral("ÁRVÍZTŰRŐ") << Spans{{5, 4}};
        QTest::newRow("forgiving: trimmed text")
            << F << QStringLiteral("  élet  ") << QStringLiteral("ELET") << Spans{{0, 4}};
        QTest::newRow("forgiving: marks typed after the last letter belong to it")
            << F << QStringLiteral("ele") << QStringLiteral("e\u0301le\u0301\u0308t")
            << Spans{{0, 6}};
        QTest::newRow("forgiving: a mark inside the match")
            << F << QStringLiteral("et") << QStringLiteral("le\u0301t") << Spans{{1, 3}};
        QTest::newRow("forgiving: typed mark in the text matches the precomposed letter")
            << F << QStringLiteral("e\u0301l") << QStringLiteral("Élet") << Spans{{0, 2}};
        QTest::newRow("forgiving: one letter folding to several is marked whole")
            << F << QStringLiteral("\u1161") << QStringLiteral("x한y") << Spans{{1, 1}};
        QTest::newRow("forgiving: Greek")
            << F << QStringLiteral("ΛΟΓ") << QStringLiteral("ὁ λόγος") << Spans{{2, 3}};
        QTest::newRow("forgiving: Cyrillic")
            << F << QStringLiteral("ЁЛ") << QStringLiteral("ёлка") << Spans{{0, 2}};
        QTest::newRow("forgiving: wildcards over accented letters")
            << F << QStringLiteral("a_v%TURO") << QStringLiteral("árvíztűrő") << Spans{{0, 9}};
        QTest::newRow("forgiving: after a character outside the BMP")
            << F << QStringLiteral("e") << QStringLiteral("😀é") << Spans{{2, 1}};
        QTest::newRow("forgiving: ß is ss, marked whole")
            << F << QStringLiteral("ss") << QStringLiteral("Straße") << Spans{{4, 1}};
        QTest::newRow("forgiving: ligature spelt out")
            << F << QStringLiteral("d'oeuvre") << QStringLiteral("hors-d’Œuvre") << Spans{{5, 7}};
        QTest::newRow("forgiving: empty text marks nothing")
            << F << QString() << QStringLiteral("Ab ovo") << Spans{};
        QTest::newRow("forgiving: empty shown text")
            << F << QStringLiteral("a") << QString() << Spans{};
    }
    void spans() {
        QFETCH(SearchMode, mode);
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QFETCH(Spans, expected);
        QCOMPARE(MatchHighlighter::spans(shown, mode, text), expected);
        const MatchHighlighter once(mode, text);
        QCOMPARE(once.spans(shown), expected);
        QCOMPARE(once.isEmpty(), TextFold::fold(text).remove(QLatin1Char('%')).trimmed().isEmpty());
    }

    void defaultHighlighterMarksNothing() {
        const MatchHighlighter none;
        QVERIFY(none.isEmpty());
        QCOMPARE(none.spans(QStringLiteral("bármi")), Spans{});
    }
};

QTEST_GUILESS_MAIN(TestTextFold)
#include "tst_textfold.moc"
