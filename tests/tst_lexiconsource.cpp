// The source-file checks that guard the shipped lexicon: every kind of bad line is caught.
#include <QTemporaryDir>
#include <QTest>

#include "lexiconsource.h"

class TestLexiconSource : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void badLines_data() {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QString>("problem");
        QTest::newRow("no tab") << QByteArray("ad hoc alkalmi") << "expected term<TAB>meaning";
        QTest::newRow("two tabs") << QByteArray("ad hoc\talkalmi\tmég")
                                  << "expected term<TAB>meaning";
        QTest::newRow("empty meaning") << QByteArray("ad hoc\t") << "empty field";
        QTest::newRow("trailing blank")
            << QByteArray("ad hoc \talkalmi") << "white space at the edge";
        QTest::newRow("control") << QByteArray("ad hoc\talkalmi\x07 eset") << "control character";
        QTest::newRow("tilde o") << QByteArray("ad hoc\tel\xc3\xb5sz\xc3\xb6r") << "õ/û";
        QTest::newRow("long term") << QByteArray(51, 'a') + "\tx"
                                   << "term longer than 50";
        QTest::newRow("long meaning") << "a\t" + QByteArray(651, 'x') << "meaning longer than 650";
        QTest::newRow("bad utf-8") << QByteArray("ad hoc\talkalmi \xff") << "not valid UTF-8";
    }
    void badLines() {
        QFETCH(QByteArray, line);
        QFETCH(QString, problem);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("x.tsv"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("a priori\telőzetesen\n" + line + "\n");
        f.close();
        const LexiconSource src = LexiconSource::read(path);
        QCOMPARE(src.problems.size(), 1);
        QVERIFY2(src.problems.first().contains(problem), qPrintable(src.problems.first()));
    }

    // Length is counted in characters, not bytes: 50 accented letters are a valid term.
    void lengthInCharacters() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("x.tsv"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(
            (QString(50, QChar(0x0151)) + u'\t' + QString(650, QChar(0x0171)) + u'\n').toUtf8());
        f.close();
        QVERIFY(LexiconSource::read(path).problems.isEmpty());
    }

    void duplicatesIgnoreCase() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("x.tsv"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("Ab ovo\ta kezdettől\nab ovo\tmásik\n");
        f.close();
        const LexiconSource src = LexiconSource::read(path);
        QCOMPARE(src.problems.size(), 1);
        QVERIFY(src.problems.first().contains(QStringLiteral("duplicate")));
    }

    // Alphabetical ignoring case and accents: "déjà vu" sorts with "deja vu", "Ab ovo" with "ab".
    void order() {
        const QStringList sorted = {
            QStringLiteral("a priori"), QStringLiteral("Ab ovo"),          QStringLiteral("abusus"),
            QStringLiteral("déjà vu"),  QStringLiteral("Deus ex machina"), QStringLiteral("öko"),
            QStringLiteral("opus")};
        LexiconSource src;
        for (int i = 0; i < sorted.size(); ++i)
            src.entries.push_back({sorted[i], QStringLiteral("x"), i + 1});
        QVERIFY2(src.orderProblems().isEmpty(), qPrintable(src.orderProblems().join(u'\n')));
        std::swap(src.entries[1], src.entries[4]);
        QCOMPARE(src.orderProblems().size(), 2);
    }
};

QTEST_GUILESS_MAIN(TestLexiconSource)
#include "tst_lexiconsource.moc"
