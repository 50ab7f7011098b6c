// Differential test of the search: ten thousand generated search texts, each run through the
// grid's model and, independently, through SQLite's C API with the same LIKE pattern bound as
// a parameter on the same file. Counts and rows must agree; nothing may fail.
#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "lexiconmodel.h"
#include "lexiconstore.h"
#include "testsupport.h"
#include "tform1.h"

namespace {

// The grid shows values without their trailing blanks and control characters (codes 0 to 32).
// Written here on its own, not borrowed from the model, so that a fault there shows up.
QString withoutTrailingControls(QString value) {
    while (!value.isEmpty() && value.back() <= QChar(u' ')) value.chop(1);
    return value;
}

// Texts of the kinds a user can type or paste: statement characters, wildcards, escapes,
// control characters, accented and non-Latin letters, emoji, U+FFFD (what a pasted byte that
// is not UTF-8 becomes), very long runs.
QString generate(QRandomGenerator& rng, const QStringList& words) {
    static const QString specials = QStringLiteral("'\"%_&!\\;-*/()[]{}?.,:^$|`~#@ ");
    static const QString accented = QStringLiteral("áéíóöőúüűÁÉÍÓÖŐÚÜŰàèçñßøåæœ");
    static const QString foreign = QStringLiteral("αβγδΩλόγοςжизньЯ漢字かな한글עבריתالعربية");
    QString out;
    const int pieces = 1 + int(rng.bounded(6));
    for (int p = 0; p < pieces; ++p) {
        switch (rng.bounded(10)) {
            case 0:
                out += specials[int(rng.bounded(specials.size()))];
                break;
            case 1:
                out += accented[int(rng.bounded(accented.size()))];
                break;
            case 2:
                out += foreign[int(rng.bounded(foreign.size()))];
                break;
            case 3:
                out += QChar(char16_t(rng.bounded(1, 32)));
                break;  // control
            case 4:
                // A byte that is not UTF-8 never reaches the search as such: paste and settings
                // decode it to U+FFFD first, which is what the search then gets.
                out += QString::fromUtf8(QByteArray(1, char(0x80 + rng.bounded(0x7F))));
                break;
            case 5:
                out += QStringLiteral("😀");
                break;
            case 6: {  // a piece of a real term or meaning, sometimes in capitals
                const QString& w = words[int(rng.bounded(words.size()))];
                const int start = int(rng.bounded(qMax(1, int(w.size()) - 3)));
                QString piece = w.mid(start, 1 + int(rng.bounded(8)));
                out += rng.bounded(3) == 0 ? piece.toUpper() : piece;
                break;
            }
            case 7:
                out += QString(1 + int(rng.bounded(3)), QLatin1Char(rng.bounded(2) ? '%' : '_'));
                break;
            case 8:
                out +=
                    QString(int(rng.bounded(200, 1000)), QChar(char16_t(u'a' + rng.bounded(26))));
                break;
            default:
                out += QString(1, QChar(char16_t(u'a' + rng.bounded(26))));
                break;
        }
    }
    return out.left(1000);  // what the search box accepts
}

// The shipped image opened apart from the program, read-only: the reference side of each check.
struct ReferenceDb {
    ReferenceDb() {
        if (sqlite3_open_v2(QFile::encodeName(QStringLiteral(QUENDRA_LEXICON_DB)).constData(), &db,
                            SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
            sqlite3_close(db);
            db = nullptr;
        }
    }
    ~ReferenceDb() { sqlite3_close(db); }
    ReferenceDb(const ReferenceDb&) = delete;
    ReferenceDb& operator=(const ReferenceDb&) = delete;
    sqlite3* db = nullptr;
};

struct Reference {
    qint64 count = 0;
    QStringList firstTerms;
    QString error;
};

Reference viaSqlite(sqlite3* db, const QString& text) {
    Reference r;
    const QString pattern = QLatin1Char('%') + text + QLatin1Char('%');
    sqlite3_stmt* st = nullptr;
    auto bind = [&] {
        sqlite3_bind_text16(st, 1, pattern.utf16(), int(pattern.size() * 2), SQLITE_TRANSIENT);
    };
    sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM Data WHERE A LIKE ?1 OR B LIKE ?1", -1, &st,
                       nullptr);
    bind();
    if (sqlite3_step(st) == SQLITE_ROW)
        r.count = sqlite3_column_int64(st, 0);
    else
        r.error = QString::fromUtf8(sqlite3_errmsg(db));
    sqlite3_finalize(st);
    sqlite3_prepare_v2(db, "SELECT A FROM Data WHERE A LIKE ?1 OR B LIKE ?1 LIMIT 50", -1, &st,
                       nullptr);
    bind();
    while (sqlite3_step(st) == SQLITE_ROW) {
        const void* a = sqlite3_column_text16(st, 0);
        r.firstTerms << (a ? withoutTrailingControls(
                                 QString::fromUtf16(static_cast<const char16_t*>(a)))
                           : QString());
    }
    sqlite3_finalize(st);
    return r;
}

}  // namespace

class TestSearchFuzz : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void modelAgreesWithSqlite() {
        QTemporaryDir dir;
        LexiconStore store;
        QCOMPARE(store.writeOut(dir.path()), LexiconStore::Result::Ok);
        QCOMPARE(store.connect(), LexiconStore::Result::Ok);
        const ReferenceDb reference;
        QVERIFY(reference.db);
        sqlite3* ref = reference.db;
        QStringList words;
        for (const auto& e : shippedEntries()) words << e.first << e.second.left(60);

        QRandomGenerator rng(20261215);
        LexiconModel model;
        int withHits = 0;
        // Ten thousand by default; the sanitizer build, many times slower, runs fewer.
        const int texts = qEnvironmentVariableIntValue("QUENDRA_FUZZ_TEXTS") > 0
                              ? qEnvironmentVariableIntValue("QUENDRA_FUZZ_TEXTS")
                              : 10000;
        for (int i = 0; i < texts; ++i) {
            const QString text = generate(rng, words);
            const Reference expected = viaSqlite(ref, text);
            QVERIFY2(expected.error.isEmpty(), qPrintable(expected.error));
            QVERIFY2(model.open(store.database(), LexiconQuery::search(text)),
                     qPrintable(model.lastError()));
            QCOMPARE(model.recordCount(), expected.count);
            QStringList got;
            // The grid holds every hit; the reference lists the first screen of them.
            QCOMPARE(model.rowCount(), int(expected.count));
            for (int r = 0; r < qMin(model.rowCount(), 50); ++r) got << model.term(r);
            QCOMPARE(got, expected.firstTerms);
            if (expected.count > 0) ++withHits;
        }
        qInfo("%d of %d texts found something", withHits, texts);
        QVERIFY2(withHits > texts / 20,
                 "the generator should also produce texts that find something");
    }

    // Through the window: any text, even a pasted flood, gives the right count and no error box.
    void windowTakesAnyText() {
        const ReferenceDb reference;
        QVERIFY(reference.db);
        sqlite3* ref = reference.db;
        WorkDir wd;
        {
            TForm1 form(offlineSettings());
            QVERIFY(form.start());
            form.show();
            SeenBox box;
            answerNextBox(&box, QMessageBox::Ok);
            QRandomGenerator rng(7);
            QStringList words{QStringLiteral("lex"), QStringLiteral("Ars longa")};
            // The box takes at most 1,000 characters, so the 60,000-character flood is cut there
            // before any search runs; the texts of exactly 1,000 characters reach SQLite whole
            // (their last letters decide the count).
            const QStringList edges = {QString(60000, QLatin1Char('%')),
                                       QString(997, QLatin1Char('%')) + QStringLiteral("lex"),
                                       QString(998, QLatin1Char('_')) + QStringLiteral("us")};
            for (int i = 0; i < 300; ++i) {
                ui(form).Edit1->setText(i < edges.size() ? edges[i] : generate(rng, words));
                QTest::mouseClick(ui(form).BitBtn1, Qt::LeftButton);
                const QString searched = ui(form).Edit1->text();
                QVERIFY(searched.size() <= 1000);
                if (i > 0 && i < edges.size()) QCOMPARE(searched.size(), 1000);
                const Reference expected = viaSqlite(ref, searched);
                QVERIFY2(expected.error.isEmpty(), qPrintable(expected.error));
                QCOMPARE(ui(form).Label12->text(), QString::number(expected.count));
            }
            box.cancelled = true;
            QVERIFY(!box.seen);
        }
    }
};

QTEST_MAIN(TestSearchFuzz)
#include "tst_searchfuzz.moc"
