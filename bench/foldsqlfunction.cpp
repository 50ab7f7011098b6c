#include "foldsqlfunction.h"

#include <sqlite3.h>

#include <QList>
#include <QSqlDatabase>
#include <cstring>
#include <string>
#include <vector>

#include "likepattern.h"
#include "sqlitehandle.h"
#include "textfold.h"

namespace {

// Reads one code point of SQLite's UTF-8 at s (s < end) and moves s past it. Leniently: a byte
// that does not start a well-formed sequence stands for itself as U+FFFD, the way QString reads
// such text.
char32_t readUtf8(const unsigned char*& s, const unsigned char* end) {
    const unsigned char b = *s;
    if (b >= 0xC2 && b <= 0xDF && end - s >= 2 && (s[1] & 0xC0) == 0x80) {
        const char32_t c = char32_t((b & 0x1F) << 6 | (s[1] & 0x3F));
        s += 2;
        return c;
    }
    if (b >= 0xE0 && b <= 0xEF && end - s >= 3 && (s[1] & 0xC0) == 0x80 && (s[2] & 0xC0) == 0x80) {
        const char32_t c = char32_t((b & 0x0F) << 12 | (s[1] & 0x3F) << 6 | (s[2] & 0x3F));
        if (c >= 0x800) {
            s += 3;
            return c;
        }
    } else if (b >= 0xF0 && b <= 0xF4 && end - s >= 4 && (s[1] & 0xC0) == 0x80 &&
               (s[2] & 0xC0) == 0x80 && (s[3] & 0xC0) == 0x80) {
        const char32_t c =
            char32_t((b & 0x07) << 18 | (s[1] & 0x3F) << 12 | (s[2] & 0x3F) << 6 | (s[3] & 0x3F));
        if (c >= 0x10000 && c <= 0x10FFFF) {
            s += 4;
            return c;
        }
    }
    s += 1;
    return 0xFFFD;
}

// Most of a lexicon is ASCII: those bytes are folded in place, the rest through the tables.
void foldToUtf8(const unsigned char* s, int n, std::string& out) {
    out.clear();
    out.reserve(size_t(n) + 16);
    const unsigned char* end = s + n;
    while (s < end) {
        if (*s < 0x80) {
            const unsigned char b = *s++;
            out += char((b >= 'A' && b <= 'Z') ? b + 32 : b);
            continue;
        }
        TextFold::appendUtf8(readUtf8(s, end), out);
    }
}

void foldToPoints(const unsigned char* s, int n, std::u32string& out) {
    out.clear();
    const unsigned char* end = s + n;
    while (s < end) {
        if (*s < 0x80) {
            const unsigned char b = *s++;
            out += char32_t((b >= 'A' && b <= 'Z') ? b + 32 : b);
            continue;
        }
        TextFold::append(readUtf8(s, end), out);
    }
}

// The core compiled once per statement. A core without '_' is matched on the folded UTF-8
// bytes with memmem: a UTF-8 sequence can only match at a character boundary, so a byte match
// is a character match, and that skips building a code point copy of every row.
class Compiled {
public:
    explicit Compiled(const std::u32string& core) : m_pattern(core) {
        m_literal = core.find(U'_') == std::u32string::npos;
        std::string segment;
        for (char32_t c : core) {
            if (c == U'%') {
                if (!segment.empty()) m_segments.push_back(std::move(segment));
                segment.clear();
            } else {
                TextFold::appendUtf8Encoded(c, segment);
            }
        }
        if (!segment.empty()) m_segments.push_back(std::move(segment));
    }

    bool matches(sqlite3_value* value) const {
        if (sqlite3_value_type(value) == SQLITE_NULL) return false;
        if (m_pattern.matchesAnyText()) return true;
        const unsigned char* text = sqlite3_value_text(value);
        const int n = sqlite3_value_bytes(value);
        if (!m_literal) {
            static thread_local std::u32string points;
            foldToPoints(text, n, points);
            return m_pattern.matches(points);
        }
        static thread_local std::string bytes;
        foldToUtf8(text, n, bytes);
        const char* at = bytes.data();
        const char* end = at + bytes.size();
        for (const std::string& seg : m_segments) {
            const void* hit = memmem(at, size_t(end - at), seg.data(), seg.size());
            if (!hit) return false;
            at = static_cast<const char*>(hit) + seg.size();
        }
        return true;
    }

private:
    LikePattern m_pattern;
    bool m_literal = false;
    std::vector<std::string> m_segments;
};

void foldMatch(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (argc != 3) {
        sqlite3_result_error(ctx, "quendra_fold_match: three arguments expected", -1);
        return;
    }
    // The compiled core stays with the statement for as long as the bound value does not change.
    auto* compiled = static_cast<Compiled*>(sqlite3_get_auxdata(ctx, 0));
    bool made = false;
    if (!compiled) {
        const auto* core = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
        const QList<uint> points =
            QString::fromUtf8(core, core ? sqlite3_value_bytes(argv[0]) : 0).toUcs4();
        compiled = new Compiled(std::u32string(
            reinterpret_cast<const char32_t*>(points.constData()), size_t(points.size())));
        made = true;
    }
    const bool hit = compiled->matches(argv[1]) || compiled->matches(argv[2]);
    sqlite3_result_int(ctx, hit ? 1 : 0);
    // Last: SQLite may free the data before set_auxdata returns.
    if (made)
        sqlite3_set_auxdata(ctx, 0, compiled, [](void* p) { delete static_cast<Compiled*>(p); });
}

}  // namespace

bool FoldSqlFunction::install(const QSqlDatabase& db, QString* error) {
    auto fail = [error](const QString& why) {
        if (error) *error = why;
        return false;
    };
    sqlite3* h = SqliteHandle::of(db);
    if (!h) return fail(QStringLiteral("Nincs nyitott SQLite adatbázis."));
    const int rc = sqlite3_create_function_v2(h, kName, 3,
                                              SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS,
                                              nullptr, foldMatch, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return fail(QString::fromUtf8(sqlite3_errmsg(h)));
    return true;
}
