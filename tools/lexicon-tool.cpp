// lexicon-tool build SOURCE.tsv OUT.db   -- write the SQLite image the program embeds (Data and
//                                           its folded copy for the forgiving search)
// lexicon-tool check SOURCE.tsv [MIN] [--allow FILE] [--titles FILE] [--hyphens FILE] [--report]
//                                        -- validate the source (structure, order, size, the
//                                           house rules of docs/LEXICON.md, spelling)
// lexicon-tool unknown-words SOURCE.tsv [--allow FILE]
//                                        -- the words hunspell does not know, with counts
// lexicon-tool sort  SOURCE.tsv          -- rewrite the source in its canonical order
// lexicon-tool sort-allow FILE           -- rewrite an allow-list in its canonical order
// lexicon-tool grow  SOURCE.tsv OUT.db N -- an N-entry lexicon made from the source (benchmarks)
#include <sqlite3.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSaveFile>
#include <QStringDecoder>
#include <algorithm>
#include <cstdio>

#include "foldedtable.h"
#include "lexiconrules.h"
#include "lexiconschema.h"
#include "lexiconsource.h"
#include "lexiconspelling.h"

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

struct Options {
    QString source;
    int minimum = 0;
    QString allow;    // allow-list; by default lexicon-allow.txt beside the source, if there
    QString titles;   // reviewed names and titles; by default lexicon-titles.txt beside it
    QString hyphens;  // reviewed hyphenated words; by default lexicon-hyphens.txt beside it
    bool report = false;
};

// One house-rule failure of one line.
struct Failure {
    int line;
    QString rule;
    QString message;
};

QString besideSource(const QString& source, const char* name) {
    const QString path = QFileInfo(source).dir().filePath(QLatin1String(name));
    return QFileInfo::exists(path) ? path : QString();
}

// The reviewed lists beside the source; an entry that no longer matches anything is stale and
// reported, so that a list never exempts more than what was read.
LexiconReviewed readReviewed(const QString& titles, const QString& hyphens, QStringList* errors) {
    LexiconReviewed r;
    if (!titles.isEmpty()) r.titles = LexiconSpelling::readAllowList(titles, errors, true);
    if (!hyphens.isEmpty()) r.hyphenated = LexiconSpelling::readAllowList(hyphens, errors);
    return r;
}

// Every house-rule failure of the file, spelling last. Fills `errors` when a pass cannot run.
std::vector<Failure> houseRuleFailures(const LexiconSource& src, const Options& o,
                                       QStringList* errors) {
    std::vector<Failure> out;
    const QString& allowPath = o.allow;
    const LexiconReviewed reviewed = readReviewed(o.titles, o.hyphens, errors);
    for (const LexiconEntry& e : src.entries)
        for (const LexiconFinding& f : LexiconRules::check(e, reviewed))
            out.push_back({e.line, f.rule, f.message});
    for (const QString& t : reviewed.staleTitles(src.entries))
        *errors
            << QStringLiteral("lexicon-titles.txt: \"%1\" is no headword of the lexicon").arg(t);
    QSet<QString> allowed;
    if (!allowPath.isEmpty()) allowed = LexiconSpelling::readAllowList(allowPath, errors);
    const LexiconSpelling::Result spelling = LexiconSpelling::run(src.entries, allowed);
    if (!spelling.error.isEmpty()) {
        *errors << spelling.error;
        return out;
    }
    for (size_t i = 0; i < src.entries.size(); ++i) {
        const LexiconEntry& e = src.entries[i];
        for (const QString& w : spelling.hyphenated[i]) {
            for (const LexiconFinding& f : LexiconRules::checkCompound(w, reviewed.hyphenated))
                out.push_back({e.line, f.rule, f.message});
        }
        for (const QString& w : spelling.unknown[i])
            out.push_back({e.line, QStringLiteral("spelling"),
                           QStringLiteral("unknown word \"%1\" (fix it, or add it to the "
                                          "allow-list after review)")
                               .arg(w)});
    }
    for (const QString& w : reviewed.staleHyphenated(spelling.hyphenated))
        *errors << QStringLiteral(
                       "lexicon-hyphens.txt: \"%1\" is no hyphenated word of the "
                       "lexicon")
                       .arg(w);
    std::stable_sort(out.begin(), out.end(),
                     [](const Failure& a, const Failure& b) { return a.line < b.line; });
    return out;
}

int check(const Options& o) {
    const LexiconSource src = LexiconSource::read(o.source);
    QStringList problems = src.problems + src.orderProblems();
    if (int(src.entries.size()) < o.minimum)
        problems << QStringLiteral("%1 entries, at least %2 expected")
                        .arg(src.entries.size())
                        .arg(o.minimum);
    const std::vector<Failure> failures = houseRuleFailures(src, o, &problems);

    QMap<QString, int> perRule;
    QMap<QString, QSet<int>> entriesPerRule;
    for (const Failure& f : failures) {
        problems
            << QStringLiteral("%1:%2: [%3] %4").arg(o.source).arg(f.line).arg(f.rule, f.message);
        ++perRule[f.rule];
        entriesPerRule[f.rule].insert(f.line);
    }
    report(problems);
    if (o.report && !perRule.isEmpty()) {
        std::fprintf(stderr, "\nfailures per rule (findings, entries):\n");
        for (auto it = perRule.cbegin(); it != perRule.cend(); ++it)
            std::fprintf(stderr, "  %-9s %6d %6lld\n", qPrintable(it.key()), it.value(),
                         qlonglong(entriesPerRule[it.key()].size()));
    }
    if (problems.isEmpty()) std::printf("%zu entries, all sound\n", src.entries.size());
    return problems.isEmpty() ? 0 : 1;
}

// The words a reviewer goes through before they enter the allow-list: most frequent first,
// with the first headword that uses each.
int unknownWords(const Options& o) {
    const LexiconSource src = LexiconSource::read(o.source);
    QStringList errors = src.problems;
    QSet<QString> allowed;
    if (!o.allow.isEmpty()) allowed = LexiconSpelling::readAllowList(o.allow, &errors);
    const LexiconSpelling::Result spelling = LexiconSpelling::run(src.entries, allowed);
    if (!spelling.error.isEmpty()) errors << spelling.error;
    if (report(errors)) return 1;
    QMap<QString, int> counts;
    QMap<QString, QString> firstUse;
    for (size_t i = 0; i < src.entries.size(); ++i) {
        for (const QString& w : spelling.unknown[i]) {
            if (!counts.contains(w)) firstUse[w] = src.entries[i].term;
            ++counts[w];
        }
    }
    QStringList words = counts.keys();
    std::stable_sort(words.begin(), words.end(), [&](const QString& a, const QString& b) {
        return counts[a] != counts[b] ? counts[a] > counts[b] : a < b;
    });
    for (const QString& w : words)
        std::printf("%d\t%s\t%s\n", counts[w], qPrintable(w), qPrintable(firstUse[w]));
    return 0;
}

int sortAllow(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return report({path + QStringLiteral(": cannot open")});
    QStringList header;
    QStringList words;
    for (const QString& line : QString::fromUtf8(file.readAll()).split(u'\n')) {
        if (line.startsWith(u'#'))
            header << line;
        else if (!line.trimmed().isEmpty())
            words << line.trimmed();
    }
    file.close();
    words.removeDuplicates();
    std::stable_sort(words.begin(), words.end(), [](const QString& a, const QString& b) {
        return LexiconSource::lessThan({a, {}, 0}, {b, {}, 0});
    });
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly)) return 1;
    for (const QString& l : header + words) out.write((l + u'\n').toUtf8());
    return out.commit() ? 0 : 1;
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

int usage() {
    std::fprintf(stderr,
                 "usage: lexicon-tool build SOURCE.tsv OUT.db\n"
                 "       lexicon-tool check SOURCE.tsv [MIN] [--allow FILE] [--titles FILE]\n"
                 "                          [--hyphens FILE] [--report]\n"
                 "       lexicon-tool unknown-words SOURCE.tsv [--allow FILE]\n"
                 "       lexicon-tool sort SOURCE.tsv | sort-allow FILE\n"
                 "       lexicon-tool grow SOURCE.tsv OUT.db N\n");
    return 2;
}

// SOURCE [MIN] [--allow FILE] [--report]; false on anything else.
bool parseOptions(const QStringList& args, Options* o) {
    QStringList positional;
    for (int i = 2; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == QLatin1String("--allow") && i + 1 < args.size()) {
            o->allow = args[++i];
        } else if (a == QLatin1String("--titles") && i + 1 < args.size()) {
            o->titles = args[++i];
        } else if (a == QLatin1String("--hyphens") && i + 1 < args.size()) {
            o->hyphens = args[++i];
        } else if (a == QLatin1String("--report")) {
            o->report = true;
        } else if (a.startsWith(QLatin1String("--"))) {
            return false;
        } else {
            positional << a;
        }
    }
    if (positional.isEmpty() || positional.size() > 2) return false;
    o->source = positional[0];
    if (positional.size() == 2) {
        bool ok = false;
        o->minimum = positional[1].toInt(&ok);
        if (!ok) return false;
    }
    if (o->allow.isEmpty()) o->allow = besideSource(o->source, "lexicon-allow.txt");
    if (o->titles.isEmpty()) o->titles = besideSource(o->source, "lexicon-titles.txt");
    if (o->hyphens.isEmpty()) o->hyphens = besideSource(o->source, "lexicon-hyphens.txt");
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) return usage();
    const QString command = args[1];
    if (args.size() == 4 && command == QLatin1String("build")) return build(args[2], args[3]);
    if (args.size() == 3 && command == QLatin1String("sort")) return sort(args[2]);
    if (args.size() == 3 && command == QLatin1String("sort-allow")) return sortAllow(args[2]);
    if (args.size() == 5 && command == QLatin1String("grow"))
        return build(args[2], args[3], args[4].toLongLong());
    Options o;
    if (command == QLatin1String("check") && parseOptions(args, &o)) return check(o);
    if (command == QLatin1String("unknown-words") && parseOptions(args, &o)) return unknownWords(o);
    return usage();
}
