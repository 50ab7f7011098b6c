// lexicon-tool build SOURCE.tsv OUT.db   -- write the SQLite image the program embeds (Data and
//                                           its folded copy for the forgiving search)
// lexicon-tool check SOURCE.tsv [MIN]    -- validate the source (structure, order, size)
// lexicon-tool sort  SOURCE.tsv          -- rewrite the source in its canonical order
// lexicon-tool grow  SOURCE.tsv OUT.db N -- an N-entry lexicon made from the source (benchmarks)
#include <sqlite3.h>

#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>
#include <algorithm>
#include <cstdio>

#include "foldedtable.h"
#include "lexiconschema.h"
#include "lexiconsource.h"

namespace {

int report(const QStringList& problems) {
    for (const QString& p : problems) std::fprintf(stderr, "%s\n", qPrintable(p));
    return problems.isEmpty() ? 0 : 1;
}

bool exec(sqlite3* db, const char* sql) {
    char* err = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
        std::fprintf(stderr, "sqlite: %s (%s)\n", err ? err : "?", sql);
        sqlite3_free(err);
        return false;
    }
    return true;
}

int build(const QString& tsv, const QString& out, qint64 grow = 0) {
    LexiconSource src = LexiconSource::read(tsv);
    if (report(src.problems)) return 1;
    if (grow > 0) {
        // A larger lexicon for measurements: the real entries over and over, each round's terms
        // numbered so that they stay distinct. Deterministic for a given source and size.
        const std::vector<LexiconEntry> base = src.entries;
        src.entries.clear();
        src.entries.reserve(size_t(grow));
        for (qint64 i = 0; i < grow; ++i) {
            LexiconEntry e = base[size_t(i % qint64(base.size()))];
            const qint64 round = i / qint64(base.size());
            if (round > 0) {
                const QString suffix = QStringLiteral(" %1").arg(round);
                e.term = e.term.left(LexiconSource::kMaxTerm - int(suffix.size())) + suffix;
            }
            src.entries.push_back(std::move(e));
        }
    }

    QFile::remove(out);
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(out).constData(), &db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "cannot create %s\n", qPrintable(out));
        sqlite3_close(db);
        return 1;
    }
    const QByteArray pageSize =
        "PRAGMA page_size = " + QByteArray::number(LexiconSchema::kPageSize);
    bool ok = exec(db, pageSize.constData()) && exec(db, "PRAGMA encoding = 'UTF-8'") &&
              exec(db, "PRAGMA journal_mode = OFF") && exec(db, LexiconSchema::kCreateTable) &&
              exec(db, "BEGIN");
    sqlite3_stmt* ins = nullptr;
    ok = ok && sqlite3_prepare_v2(db, LexiconSchema::kInsert, -1, &ins, nullptr) == SQLITE_OK;
    for (const LexiconEntry& e : src.entries) {
        if (!ok) break;
        const QByteArray a = e.term.toUtf8();
        const QByteArray b = e.meaning.toUtf8();
        sqlite3_bind_text(ins, 1, a.constData(), int(a.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(ins, 2, b.constData(), int(b.size()), SQLITE_TRANSIENT);
        ok = sqlite3_step(ins) == SQLITE_DONE;
        sqlite3_reset(ins);
    }
    sqlite3_finalize(ins);
    // Indexes after the rows, then VACUUM: a compact file with no free pages.
    // The forgiving search reads a folded copy beside Data (lexicon/foldedtable.h).
    QString foldError;
    ok = ok && exec(db, "COMMIT") && FoldedTable::build(db, &foldError);
    for (const char* index : LexiconSchema::kCreateIndexes) ok = ok && exec(db, index);
    ok = ok && exec(db, "VACUUM");
    if (!foldError.isEmpty()) std::fprintf(stderr, "folded copy: %s\n", qPrintable(foldError));
    sqlite3_close(db);
    if (!ok) QFile::remove(out);
    return ok ? 0 : 1;
}

int check(const QString& tsv, int minimum) {
    const LexiconSource src = LexiconSource::read(tsv);
    QStringList problems = src.problems + src.orderProblems();
    if (int(src.entries.size()) < minimum)
        problems << QStringLiteral("%1 entries, at least %2 expected")
                        .arg(src.entries.size())
                        .arg(minimum);
    if (!report(problems)) std::printf("%zu entries, all sound\n", src.entries.size());
    return problems.isEmpty() ? 0 : 1;
}

int sort(const QString& tsv) {
    LexiconSource src = LexiconSource::read(tsv);
    if (report(src.problems)) return 1;
    std::stable_sort(src.entries.begin(), src.entries.end(), LexiconSource::lessThan);
    QSaveFile file(tsv);
    if (!file.open(QIODevice::WriteOnly)) return 1;
    for (const LexiconEntry& e : src.entries)
        file.write((e.term + u'\t' + e.meaning + u'\n').toUtf8());
    return file.commit() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 4 && args[1] == QLatin1String("build")) return build(args[2], args[3]);
    if ((args.size() == 3 || args.size() == 4) && args[1] == QLatin1String("check"))
        return check(args[2], args.size() == 4 ? args[3].toInt() : 0);
    if (args.size() == 3 && args[1] == QLatin1String("sort")) return sort(args[2]);
    if (args.size() == 5 && args[1] == QLatin1String("grow"))
        return build(args[2], args[3], args[4].toLongLong());
    std::fprintf(stderr,
                 "usage: lexicon-tool build SOURCE.tsv OUT.db | check SOURCE.tsv [MIN] | "
                 "sort SOURCE.tsv | grow SOURCE.tsv OUT.db N\n");
    return 2;
}
