// The source-file checks that guard the shipped lexicon: every kind of bad line is caught, and
// every house rule of docs/LEXICON.md passes the lines that keep it and stops those that do not.
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>

#include "lexiconrules.h"
#include "lexiconsource.h"
#include "lexiconspelling.h"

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
    // One row per rule and way of breaking it; an empty rule means the line keeps every rule.
    void houseRules_data() {
        QTest::addColumn<QString>("term");
        QTest::addColumn<QString>("meaning");
        QTest::addColumn<QString>("rule");
        QTest::addColumn<QString>("problem");
        auto row = [](const char* name, const char* term, const char* meaning, const char* rule,
                      const char* problem) {
            QTest::newRow(name) << QString::fromUtf8(term) << QString::fromUtf8(meaning)
                                << QString::fromUtf8(rule) << QString::fromUtf8(problem);
        };
        // Sound lines.
        row("field only", "a priori",
            "(filoz.) a tapasztalatot megelőzően érvényes. Szó szerint: „az előbbiből”.", "", "");
        row("language and field", "coup d'état", "(fr., pol.) államcsíny.", "", "");
        row("two fields", "habeas corpus", "(jog, tört.) a személyi szabadság védelme.", "", "");
        row("general", "à la carte", "(fr., ált.) étlap szerint.", "", "");
        row("abbreviation", "op. cit.", "(rövidítés, filol.) opere citato: az idézett műben.", "",
            "");
        row("sentence", "Dura lex, sed lex.",
            "(szólás, jog) a szabályt akkor is meg kell tartani, ha súlyos. "
            "Szó szerint: „Kemény a törvény, de törvény.”",
            "", "");
        row("sentence with source", "Carpe diem!",
            "(szólás, irod.) élj a mának. Szó szerint: „Szakítsd le a napot!” "
            "Forrás: Horatius, Ódák I,11,8.",
            "", "");
        row("bible with note", "Num custos fratris mei sum ego?",
            "(bibl.) Káin kitérő válasza. Forrás: Biblia, Ter 4,9 "
            "(a Vulgatában: „Num custos fratris mei sum ego?”).",
            "", "");
        row("one-word sentence", "Vixerunt.", "(tört.) kivégezték őket. Szó szerint: „Éltek.”", "",
            "");
        row("lower-case phrase", "ad calendas Graecas", "(szólás, ált.) soha.", "", "");
        row("capitalised term", "Sidereus nuncius", "(csill.) Galilei műve.", "", "");
        row("capitalised term, sense labels", "Sidereus nuncius",
            "(csill., term.tud.) Galilei műve.", "", "");
        row("ellipsis", "Quousque tandem…",
            "(szólás, irod.) meddig még. Forrás: Cicero, "
            "Catilina ellen I,1.",
            "", "");
        // Labels.
        row("no labels", "a priori", "a tapasztalat előtt.", "labels", "no label group");
        row("unknown label", "palimpsestus", "(szerk.) újraírt kézirat.", "labels",
            "unknown label \"szerk.\"");
        row("field before language", "a priori", "(filoz., gör.) előzetes.", "labels",
            "out of order");
        row("field before kind", "ultima ratio", "(jog, szólás) végső eszköz.", "labels",
            "out of order");
        row("two kinds", "Festina lente.", "(szólás, közm., ált.) lassan járj.", "labels",
            "more than one kind");
        row("three fields", "ius", "(jog, pol., tört.) jog.", "labels", "more than two");
        row("no field", "à la mode", "(fr.) divatos.", "labels", "no field label");
        row("general and a field", "appendix", "(ált., anat.) 1. függelék. 2. féregnyúlvány.", "",
            "");
        row("roman book number", "asylum ignorantiae",
            "(filoz.) a tudatlanság menedéke. "
            "Forrás: Spinoza, Etika I, függelék.",
            "", "");
        row("late bible book", "Omnia munda mundis.",
            "(szólás, bibl.) a tisztának minden "
            "tiszta. Forrás: Biblia, Tit 1,15.",
            "", "");
        row("twice", "ius", "(jog, jog) jog.", "labels", "given twice");
        row("no blank after comma", "à la mode", "(fr.,ált.) divatos.", "labels", "unknown label");
        row("labels only", "ius", "(jog)", "labels", "no definition");
        // Szó szerint.
        row("literal without colon", "a priori", "(filoz.) előzetes. Szó szerint „előbbiből”.",
            "literal", "not followed");
        row("literal straight quotes", "a priori", "(filoz.) előzetes. Szó szerint: \"az\".",
            "literal", "not followed");
        row("literal no full stop", "a priori", "(filoz.) előzetes. Szó szerint: „az előbbiből”",
            "literal", "no full stop");
        row("literal stop after sentence", "Vixerunt.",
            "(tört.) kivégezték őket. Szó szerint: „Éltek.”.", "literal", "text after");
        row("literal note after", "sub rosa",
            "(ált.) titokban. Szó szerint: „a rózsa alatt” "
            "(a titok jelképe).",
            "literal", "only a full stop");
        row("literal unclosed", "sub rosa", "(ált.) titokban. Szó szerint: „a rózsa alatt.",
            "literal", "without a closing");
        row("literal twice", "sub rosa",
            "(ált.) titokban. Szó szerint: „a rózsa alatt”. "
            "Szó szerint: „rózsa alatt”.",
            "literal", "more than one");
        // Forrás.
        row("source without place", "Carpe diem!",
            "(szólás, irod.) élj a mának. "
            "Forrás: Horatius, Ódák.",
            "source", "no exact place");
        row("ordinal is no place", "L'État, c'est moi.",
            "(fr., szólás, pol.) az állam én vagyok. "
            "Forrás: XIV. Lajosnak tulajdonítják.",
            "source", "no exact place");
        row("place after a note", "Heautontimorumenos",
            "(irod.) önmagát büntető. "
            "Forrás: Terentius, Önmagát büntető (Heauton timorumenos) 77.",
            "", "");
        row("roman book before a note", "cogito",
            "(filoz.) gondolkodom. "
            "Forrás: Descartes, Elmélkedések II (az eredeti latin szöveg).",
            "", "");
        row("year is no place", "Aufklärung",
            "(ném., filoz.) felvilágosodás. "
            "Forrás: Kant, Mi a felvilágosodás? (1784).",
            "source", "no exact place");
        row("source digit only in note", "Carpe diem!",
            "(szólás, irod.) élj a mának. "
            "Forrás: Horatius, Ódák (az 1. könyvben).",
            "source", "no exact place");
        row("source without full stop", "Carpe diem!",
            "(szólás, irod.) élj a mának. "
            "Forrás: Horatius, Ódák I,11,8",
            "source", "full stop");
        row("bible book spelt out", "Num custos fratris mei sum ego?",
            "(bibl.) kitérő válasz. "
            "Forrás: Biblia, Teremtés könyve 4,9.",
            "source", "Biblia, Ter 4,9");
        row("bible book unknown", "Num custos fratris mei sum ego?",
            "(bibl.) kitérő válasz. "
            "Forrás: Biblia, Gen 4,9.",
            "source", "unknown Bible book \"Gen\"");
        row("source twice", "Carpe diem!",
            "(szólás, irod.) élj a mának. "
            "Forrás: Horatius, Ódák I,11,8. Forrás: Horatius, Ódák I,11,8.",
            "source", "more than one");
        // Headwords.
        row("sentence without mark", "Dura lex, sed lex", "(szólás, jog) kemény a törvény.",
            "headword", "ends with . ! ? or");
        row("motto without mark", "Ultima ratio regum", "(felirat, kat.) az ágyú.", "headword",
            "ends with . ! ? or");
        row("phrase with full stop", "ad hoc.", "(ált.) alkalmi.", "headword", "full stop");
        // A title, listed as reviewed, keeps its form; an unlisted one is taken for a sentence.
        row("capitalised phrase, no kind", "Lugete, o Veneres Cupidinesque",
            "(irod.) Lesbia verebének siratása.", "headword", "capitalised headword");
        row("capitalised sentence, no kind", "Lugete, o Veneres Cupidinesque…",
            "(irod.) Lesbia verebének siratása.", "", "");
        row("title not reviewed", "Astronomia nova", "(csill.) Kepler műve.", "headword",
            "lexicon-titles.txt");
        row("lower-case phrase, no kind", "animae dimidium meae", "(irod.) lelkem fele.", "", "");
        // Szó szerint that repeats the definition, folded (case and accents ignored).
        row("literal repeats", "agapé", "(gör., teol.) önzetlen szeretet. Szó szerint: „szeretet”.",
            "redundant", "already stands");
        row("literal repeats reordered", "Omnia vincit amor.",
            "(szólás, irod.) a szerelem mindent legyőz. "
            "Szó szerint: „Mindent legyőz a szerelem.”",
            "redundant", "already stands");
        row("literal repeats unaccented", "loco",
            "(ált.) a megjelölt helyen. "
            "Szó szerint: „helyén”.",
            "redundant", "already stands");
        row("literal adds a word", "a cappella",
            "(ol., zene) kíséret nélküli kórusmű. Szó szerint: „a kápolna módjára”.", "", "");
        row("literal words only in the source", "Carpe diem!",
            "(szólás, irod.) élj a mának. Szó szerint: „Szakítsd le a napot!” "
            "Forrás: Horatius, Ódák I,11,8 (le a napot).",
            "", "");
        // Evaluative words in the definition, in any inflection; not in a literal meaning.
        row("superlative", "Missale Romanum",
            "(liturg.) a római misekönyv (legfontosabb kiadásai 1570 és 1970).", "evaluative",
            "\"legfontosabb\"");
        row("superlative inflected", "Dies irae…",
            "(liturg.) sequentia, a requiem legismertebbé vált tétele.", "evaluative",
            "\"legismertebbé\"");
        row("famous", "materia medica", "(gyógysz.) Dioszkuridész híres művének címe.",
            "evaluative", "\"híres\"");
        row("superlative in the literal", "Usus est optimus magister.",
            "(szólás, ált.) gyakorlat teszi a mestert. "
            "Szó szerint: „A gyakorlat a legjobb tanító.”",
            "", "");
        row("plain superlative of fact", "summa cum laude", "(isk.) a legmagasabb minősítés.", "",
            "");
        // One number style per source.
        row("roman and arabic books mixed", "Honeste vivere, alterum non laedere…",
            "(jog) a jog parancsai. "
            "Forrás: Digesta 1,1,10,1; Iustinianus, Institutiones I,1,3.",
            "source", "mixed");
        row("arabic throughout", "Honeste vivere, alterum non laedere…",
            "(jog) a jog parancsai. "
            "Forrás: Digesta 1,1,10,1; Iustinianus, Institutiones 1,1,3.",
            "", "");
        row("roman book with arabic question", "Bonum est faciendum, malum vitandum.",
            "(filoz.) az erkölcs első elve. "
            "Forrás: Aquinói Tamás, Summa theologiae I–II, 94,2.",
            "", "");
        row("arabic only in a note", "Ars longa, vita brevis.",
            "(szólás, orv.) az élet rövid. "
            "Forrás: Hippokratész, Aphorizmusok I,1 (Seneca idézi: Az élet rövidségéről 1,1).",
            "", "");
        // The meaning as a whole.
        row("no final full stop", "ad hoc", "(ált.) alkalmi", "end", "full stop");
    }
    void houseRules() {
        QFETCH(QString, term);
        QFETCH(QString, meaning);
        QFETCH(QString, rule);
        QFETCH(QString, problem);
        LexiconReviewed reviewed;
        reviewed.titles = {QStringLiteral("Sidereus nuncius")};
        const QList<LexiconFinding> found = LexiconRules::check({term, meaning, 1}, reviewed);
        QStringList shown;
        for (const LexiconFinding& f : found) shown << f.rule + u' ' + f.message;
        if (rule.isEmpty()) {
            QVERIFY2(found.isEmpty(), qPrintable(shown.join(u'\n')));
            return;
        }
        const bool hit = std::any_of(found.begin(), found.end(), [&](const LexiconFinding& f) {
            return f.rule == rule && f.message.contains(problem);
        });
        QVERIFY2(hit, qPrintable(shown.join(u'\n')));
    }

    // AkH. 12 §139: up to six syllables a compound is one word; over six the hyphen needs three
    // members, which only a reader can count, so it stands after review. Syllables are vowels.
    void compounds_data() {
        QTest::addColumn<QString>("word");
        QTest::addColumn<QStringList>("reviewed");
        QTest::addColumn<QString>("problem");
        auto row = [](const char* word, const QStringList& reviewed, const char* problem) {
            QTest::newRow(word) << QString::fromUtf8(word) << reviewed
                                << QString::fromUtf8(problem);
        };
        row("napóra-felirat", {}, "at most six syllables");
        row("oltárkép-típus", {}, "at most six syllables");
        row("szövetminta-vétel", {}, "at most six syllables");
        row("ügyes-bajos", {QStringLiteral("ügyes-bajos")}, "");
        row("rekviem-kompozíció", {}, "over six syllables");
        row("tulajdonjog-fenntartás", {QStringLiteral("tulajdonjog-fenntartás")}, "");
        row("napórafelirat", {}, "");
    }
    void compounds() {
        QFETCH(QString, word);
        QFETCH(QStringList, reviewed);
        QFETCH(QString, problem);
        const QList<LexiconFinding> found =
            LexiconRules::checkCompound(word, QSet<QString>(reviewed.begin(), reviewed.end()));
        if (problem.isEmpty()) {
            QVERIFY2(found.isEmpty(), qPrintable(found.value(0).message));
            return;
        }
        QCOMPARE(found.size(), 1);
        QCOMPARE(found[0].rule, QStringLiteral("compound"));
        QVERIFY2(found[0].message.contains(problem), qPrintable(found[0].message));
    }

    // A reviewed list exempts only what is still in the lexicon: a title that is no longer a
    // headword, or a hyphenated word no entry uses any more, is reported.
    void staleReviewedEntries() {
        LexiconReviewed r;
        r.titles = {QStringLiteral("Sidereus nuncius"), QStringLiteral("Astronomia nova")};
        r.hyphenated = {QStringLiteral("ügyes-bajos"), QStringLiteral("itt-ott")};
        const std::vector<LexiconEntry> entries = {
            {QStringLiteral("Sidereus nuncius"), QStringLiteral("(csill.) Galilei műve."), 1}};
        QCOMPARE(r.staleTitles(entries), QStringList{QStringLiteral("Astronomia nova")});
        QCOMPARE(r.staleHyphenated({{QStringLiteral("itt-ott")}, {}}),
                 QStringList{QStringLiteral("ügyes-bajos")});
        QVERIFY(r.staleHyphenated({{QStringLiteral("itt-ott"), QStringLiteral("ügyes-bajos")}})
                    .isEmpty());
    }

    void syllables_data() {
        QTest::addColumn<QString>("word");
        QTest::addColumn<int>("count");
        QTest::newRow("napóra-felirat") << QStringLiteral("napóra-felirat") << 6;
        QTest::newRow("Ő and ű") << QStringLiteral("Őrszemű") << 3;
        QTest::newRow("gy and ny are consonants") << QStringLiteral("gyönyörű") << 3;
    }
    void syllables() {
        QFETCH(QString, word);
        QFETCH(int, count);
        QCOMPARE(LexiconRules::syllables(word), count);
    }

    // The spelling pass through the real hunspell: which words reach it and what it finds.
    void spelling_data() {
        QTest::addColumn<QString>("term");
        QTest::addColumn<QString>("meaning");
        QTest::addColumn<QStringList>("allowed");
        QTest::addColumn<QStringList>("unknown");
        auto row = [](const char* name, const char* term, const char* meaning,
                      const QStringList& allowed, const QStringList& unknown) {
            QTest::newRow(name) << QString::fromUtf8(term) << QString::fromUtf8(meaning) << allowed
                                << unknown;
        };
        row("sound Hungarian", "memento mori", "(szólás, ált.) a mulandóság intelme.", {}, {});
        row("misspelt", "memento mori", "(szólás, ált.) a múlandóság intelme.", {},
            {QStringLiteral("múlandóság")});
        row("name unknown", "Carpe diem!",
            "(szólás, irod.) élj a mának. "
            "Forrás: Juvenalis, Szatírák X,81.",
            {}, {QStringLiteral("Juvenalis")});
        row("name allowed", "Carpe diem!",
            "(szólás, irod.) élj a mának. "
            "Forrás: Juvenalis, Szatírák X,81.",
            {QStringLiteral("Juvenalis")}, {});
        row("lower case allowed at sentence start", "ius", "(jog) Sui iuris: önálló.",
            {QStringLiteral("sui"), QStringLiteral("iuris")}, {});
        row("capitalised allowed only capitalised", "ius", "(jog) a juvenalis szó.",
            {QStringLiteral("Juvenalis")}, {QStringLiteral("juvenalis")});
        row("headword words", "ab ovo", "(ált.) a kezdettől; ab ovo elmondani.", {}, {});
        row("abbreviation expansion", "sc.", "(rövidítés, filol.) scilicet: tudniillik.", {}, {});
        row("original wording in the source note", "Num custos fratris mei sum ego?",
            "(bibl.) kitérő válasz. Forrás: Biblia, Ter 4,9 "
            "(eredetileg: „Num custos fratris mei”).",
            {}, {});
        row("numbers and numerals", "ius", "(jog) a XIX. században, 1848-ban, a 2. részben.", {},
            {});
        row("labels of a sense", "calculus", "(mat., orv.) 1. számítás. 2. (orv.) kő.", {}, {});
        row("hyphenated, part allowed", "ius", "(jog) a Catilina-összeesküvés.",
            {QStringLiteral("Catilina")}, {});
        row("hyphenated, part unknown", "ius", "(jog) a Catilina-összeesküvés.", {},
            {QStringLiteral("Catilina-összeesküvés")});
    }
    void spelling() {
        QFETCH(QString, term);
        QFETCH(QString, meaning);
        QFETCH(QStringList, allowed);
        QFETCH(QStringList, unknown);
        const LexiconSpelling::Result r = LexiconSpelling::run(
            {{term, meaning, 1}}, QSet<QString>(allowed.begin(), allowed.end()));
        QVERIFY2(r.error.isEmpty(), qPrintable(r.error));
        QCOMPARE(r.unknown.at(0), unknown);
    }

    // Only hyphenated words made of lower-case Hungarian dictionary words reach the compound
    // rule: not a name with a suffix, not a foreign part, not the question particle.
    void hyphenatedCandidates() {
        const LexiconSpelling::Result r = LexiconSpelling::run(
            {{QStringLiteral("Horas non numero nisi serenas."),
              QStringLiteral("(felirat, ált.) napóra-felirat: a Catilina-összeesküvés, igaz-e, "
                             "a quodlibet-vita, az 1848-ban."),
              1}},
            {QStringLiteral("Catilina"), QStringLiteral("quodlibet")});
        QVERIFY2(r.error.isEmpty(), qPrintable(r.error));
        QCOMPARE(r.hyphenated.at(0), QStringList{QStringLiteral("napóra-felirat")});
    }

    // Without hunspell the pass says so instead of passing every word.
    void spellingWithoutHunspellFails() {
        const QByteArray path = qgetenv("PATH");
        qputenv("PATH", "/nonexistent");
        const LexiconSpelling::Result r = LexiconSpelling::run(
            {{QStringLiteral("ius"), QStringLiteral("(jog) múlandóság."), 1}}, {});
        qputenv("PATH", path);
        QVERIFY(r.error.contains(QStringLiteral("hunspell")));
    }

    void allowList_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("problem");
        QTest::newRow("sound") << QByteArray("# comment\nAeneis\nHoratius\nsed\n") << "";
        QTest::newRow("out of order") << QByteArray("sed\nAeneis\n") << "out of order";
        QTest::newRow("twice") << QByteArray("Aeneis\nAeneis\n") << "listed twice";
        QTest::newRow("two words") << QByteArray("Aeneis Horatius\n") << "one word a line";
        QTest::newRow("empty line") << QByteArray("Aeneis\n\nsed\n") << "empty line";
    }
    void allowList() {
        QFETCH(QByteArray, text);
        QFETCH(QString, problem);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("allow.txt"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(text);
        f.close();
        QStringList problems;
        const QSet<QString> words = LexiconSpelling::readAllowList(path, &problems);
        if (problem.isEmpty()) {
            QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
            QCOMPARE(words, (QSet<QString>{QStringLiteral("Aeneis"), QStringLiteral("Horatius"),
                                           QStringLiteral("sed")}));
        } else {
            QCOMPARE(problems.size(), 1);
            QVERIFY2(problems.first().contains(problem), qPrintable(problems.first()));
        }
    }
};

QTEST_GUILESS_MAIN(TestLexiconSource)
#include "tst_lexiconsource.moc"
