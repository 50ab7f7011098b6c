#include "foldsqlfunction.h"

#include <sqlite3.h>

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QVariant>

#include "likepattern.h"
#include "textfold.h"

namespace {

// Lenient UTF-8 reading: a byte that does not start a well-formed sequence stands for itself as
// U+FFFD, the way QString reads such text.
void foldUtf8(const unsigned char* s, int n, std::u32string& out) {
    out.clear();
    const unsigned char* end = s + n;
    while (s < end) {
        const unsigned char b = *s;
        if (b < 0x80) {
            out += (b >= 'A' && b <= 'Z') ? char32_t(b + 32) : char32_t(b);
            ++s;
            continue;
        }
        char32_t c = 0xFFFD;
        int len = 1;
        if (b >= 0xC2 && b <= 0xDF && end - s >= 2 && (s[1] & 0xC0) == 0x80) {
            c = char32_t((b & 0x1F) << 6 | (s[1] & 0x3F));
            len = 2;
        } else if (b >= 0xE0 && b <= 0xEF && end - s >= 3 && (s[1] & 0xC0) == 0x80 &&
                   (s[2] & 0xC0) == 0x80) {
            const char32_t v = char32_t((b & 0x0F) << 12 | (s[1] & 0x3F) << 6 | (s[2] & 0x3F));
            if (v >= 0x800) c = v, len = 3;
        } else if (b >= 0xF0 && b <= 0xF4 && end - s >= 4 && (s[1] & 0xC0) == 0x80 &&
                   (s[2] & 0xC0) == 0x80 && (s[3] & 0xC0) == 0x80) {
            const char32_t v = char32_t((b & 0x07) << 18 | (s[1] & 0x3F) << 12 |
                                        (s[2] & 0x3F) << 6 | (s[3] & 0x3F));
            if (v >= 0x10000 && v <= 0x10FFFF) c = v, len = 4;
        }
        TextFold::append(c, out);
        s += len;
    }
}

bool columnMatches(const LikePattern& pattern, sqlite3_value* value, std::u32string& buffer) {
    if (sqlite3_value_type(value) == SQLITE_NULL) return false;
    if (pattern.matchesAnyText()) return true;
    const unsigned char* text = sqlite3_value_text(value);
    foldUtf8(text, sqlite3_value_bytes(value), buffer);
    return pattern.matches(buffer);
}

void foldMatch(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (argc != 3) {
        sqlite3_result_error(ctx, "quendra_fold_match: three arguments expected", -1);
        return;
    }
    // The compiled core stays with the statement for as long as the bound value does not change.
    auto* pattern = static_cast<LikePattern*>(sqlite3_get_auxdata(ctx, 0));
    bool made = false;
    if (!pattern) {
        const auto* core = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
        const QList<uint> points =
            QString::fromUtf8(core, core ? sqlite3_value_bytes(argv[0]) : 0).toUcs4();
        pattern = new LikePattern(std::u32string(
            reinterpret_cast<const char32_t*>(points.constData()), size_t(points.size())));
        made = true;
    }
    static thread_local std::u32string buffer;
    const bool hit =
        columnMatches(*pattern, argv[1], buffer) || columnMatches(*pattern, argv[2], buffer);
    sqlite3_result_int(ctx, hit ? 1 : 0);
    // Last: SQLite may free the data before set_auxdata returns.
    if (made)
        sqlite3_set_auxdata(ctx, 0, pattern, [](void* p) { delete static_cast<LikePattern*>(p); });
}

}  // namespace

bool FoldSqlFunction::install(const QSqlDatabase& db, QString* error) {
    auto fail = [error](const QString& why) {
        if (error) *error = why;
        return false;
    };
    if (!db.isOpen() || !db.driver()) return fail(QStringLiteral("Az adatbázis nincs megnyitva."));
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return fail(QStringLiteral("Az ékezet nélküli keresés csak SQLite adatbázisban működik."));
    sqlite3* h = *static_cast<sqlite3* const*>(handle.constData());
    if (!h) return fail(QStringLiteral("Az adatbázis nincs megnyitva."));
    const int rc = sqlite3_create_function_v2(h, kName, 3,
                                              SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS,
                                              nullptr, foldMatch, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return fail(QString::fromUtf8(sqlite3_errmsg(h)));
    return true;
}
