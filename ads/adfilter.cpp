#include "adfilter.h"

#include <QVariant>
#include <algorithm>
#include <vector>

namespace {

// The evaluator reads the grammar textFor() writes and nothing more:
//
//   filter     := comparison { AND comparison }
//   comparison := "(" COLUMN operator value ")"
//   operator   := "=" | "<=" | ">=" | ">"
//   value      := "'" text "'" | integer | TRUE
//
// AND and TRUE ignore case, as column names do. A text outside it is an error, not a guess: the
// only texts it ever sees are the program's own.
enum class Tok { Ident, String, Number, LParen, RParen, Op, End };

struct Token {
    Tok kind;
    QString text;
};

std::vector<Token> tokenize(const QString& s) {
    std::vector<Token> out;
    qsizetype i = 0;
    while (i < s.size()) {
        const QChar c = s[i];
        if (c == u' ') {
            ++i;
        } else if (c == u'(' || c == u')') {
            out.push_back({c == u'(' ? Tok::LParen : Tok::RParen, QString(c)});
            ++i;
        } else if (c == u'\'') {
            const qsizetype close = s.indexOf(u'\'', i + 1);
            if (close < 0) throw AdFilterError(QStringLiteral("unterminated literal in filter"));
            out.push_back({Tok::String, s.mid(i + 1, close - i - 1)});
            i = close + 1;
        } else if (c == u'<' || c == u'>' || c == u'=') {
            QString op(c);
            ++i;
            if (c != u'=' && i < s.size() && s[i] == u'=') op += s[i++];
            if (op == QLatin1String("<"))
                throw AdFilterError(QStringLiteral("unknown operator < in filter"));
            out.push_back({Tok::Op, op});
        } else if (c >= u'0' && c <= u'9') {
            qsizetype j = i + 1;
            while (j < s.size() && s[j] >= u'0' && s[j] <= u'9') ++j;
            out.push_back({Tok::Number, s.mid(i, j - i)});
            i = j;
        } else if ((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_') {
            qsizetype j = i + 1;
            while (j < s.size() &&
                   ((s[j] >= u'A' && s[j] <= u'Z') || (s[j] >= u'a' && s[j] <= u'z') ||
                    (s[j] >= u'0' && s[j] <= u'9') || s[j] == u'_'))
                ++j;
            out.push_back({Tok::Ident, s.mid(i, j - i)});
            i = j;
        } else {
            throw AdFilterError(QStringLiteral("unexpected character '%1' in filter").arg(c));
        }
    }
    out.push_back({Tok::End, QString()});
    return out;
}

bool keyword(const Token& t, const char* word) {
    return t.kind == Tok::Ident && t.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

QDate parseDay(const QString& s) {
    return QDate::fromString(s, QStringLiteral("yyyy.MM.dd"));
}

QTime parseTime(const QString& s) {
    return QTime::fromString(s, QStringLiteral("hh:mm"));
}

template <typename T>
bool compare(const T& a, const QString& op, const T& b) {
    if (op == QLatin1String("=")) return a == b;
    if (op == QLatin1String("<=")) return !(b < a);
    if (op == QLatin1String(">")) return b < a;
    if (op == QLatin1String(">=")) return !(a < b);
    throw AdFilterError(QStringLiteral("unknown operator %1").arg(op));
}

// The MariaDB driver hands TIME columns over as text ("16:08:00"); such text, and dates given
// as text, are compared by their value, not by their letters.
QVariant readTemporal(const QVariant& v) {
    if (v.metaType().id() != QMetaType::QString) return v;
    const QString text = v.toString();
    const QTime time = QTime::fromString(text, QStringLiteral("hh:mm:ss"));
    if (time.isValid()) return time;
    const QDateTime stamp = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    if (stamp.isValid()) return stamp;
    const QDate day = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    if (day.isValid()) return day;
    return v;
}

bool isIntegral(const QVariant& v) {
    switch (v.metaType().id()) {
        case QMetaType::Bool:
        case QMetaType::Char:
        case QMetaType::SChar:
        case QMetaType::UChar:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Long:
        case QMetaType::ULong:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
            return true;
        default:
            return false;
    }
}

}  // namespace

struct AdFilter::Node {
    enum Kind { And, Compare } kind = Compare;
    std::unique_ptr<Node> left, right;
    QString column, op;
    Token literal{Tok::End, QString()};

    bool eval(const QSqlRecord& row) const {
        switch (kind) {
            case And:
                return left->eval(row) && right->eval(row);
            case Compare:
                return evalCompare(row);
        }
        return false;
    }

    bool evalCompare(const QSqlRecord& row) const {
        const int index = row.indexOf(column);  // field names ignore case
        if (index < 0)
            throw AdFilterError(QStringLiteral("unknown column %1 in filter").arg(column));
        const QVariant v = row.value(index);
        if (v.isNull()) return false;
        if (literal.kind == Tok::Ident) {  // true
            const bool want = true;
            bool ok = false;
            const qlonglong n = v.toLongLong(&ok);
            if (!ok)
                throw AdFilterError(QStringLiteral("column %1 is not a truth value").arg(column));
            return compare(n != 0, op, want);
        }
        const QVariant value = literal.kind == Tok::String ? readTemporal(v) : v;
        switch (value.metaType().id()) {
            case QMetaType::QDate:
            case QMetaType::QDateTime: {
                const QDate day = parseDay(literal.text);
                if (!day.isValid())
                    throw AdFilterError(QStringLiteral("'%1' is not a date").arg(literal.text));
                if (value.metaType().id() == QMetaType::QDate)
                    return compare(value.toDate(), op, day);
                return compare(value.toDateTime(), op,
                               QDateTime(day, QTime(0, 0), value.toDateTime().timeSpec()));
            }
            case QMetaType::QTime: {
                const QTime t = parseTime(literal.text);
                if (!t.isValid())
                    throw AdFilterError(
                        QStringLiteral("'%1' is not a time of day").arg(literal.text));
                return compare(value.toTime(), op, t);
            }
            default:
                break;
        }
        if (isIntegral(v) || v.metaType().id() == QMetaType::Double ||
            literal.kind == Tok::Number) {
            bool okValue = false, okLiteral = false;
            const double a = v.toDouble(&okValue);
            const double b = literal.text.toDouble(&okLiteral);
            if (!okValue || !okLiteral)
                throw AdFilterError(
                    QStringLiteral("cannot compare %1 with '%2'").arg(column, literal.text));
            return compare(a, op, b);
        }
        return compare(v.toString(), op, literal.text);
    }
};

namespace {

class Parser {
public:
    explicit Parser(const QString& text) : m_tokens(tokenize(text)) {}

    std::unique_ptr<AdFilter::Node> parse() {
        auto root = comparison();
        while (keyword(peek(), "and")) {
            take();
            auto n = std::make_unique<AdFilter::Node>();
            n->kind = AdFilter::Node::And;
            n->left = std::move(root);
            n->right = comparison();
            root = std::move(n);
        }
        if (peek().kind != Tok::End)
            throw AdFilterError(QStringLiteral("unexpected text at the end of the filter"));
        return root;
    }

private:
    const Token& peek() const { return m_tokens[m_pos]; }
    Token take() { return m_tokens[std::min(m_pos++, m_tokens.size() - 1)]; }

    std::unique_ptr<AdFilter::Node> comparison() {
        if (take().kind != Tok::LParen)
            throw AdFilterError(QStringLiteral("missing '(' in filter"));
        const Token column = take();
        if (column.kind != Tok::Ident || keyword(column, "and") || keyword(column, "true"))
            throw AdFilterError(QStringLiteral("column name expected in filter"));
        const Token op = take();
        if (op.kind != Tok::Op)
            throw AdFilterError(QStringLiteral("comparison expected in filter"));
        const Token value = take();
        if (value.kind != Tok::String && value.kind != Tok::Number && !keyword(value, "true"))
            throw AdFilterError(QStringLiteral("value expected in filter"));
        if (take().kind != Tok::RParen)
            throw AdFilterError(QStringLiteral("missing ')' in filter"));
        auto n = std::make_unique<AdFilter::Node>();
        n->column = column.text;
        n->op = op.text;
        n->literal = value;
        return n;
    }

    std::vector<Token> m_tokens;
    size_t m_pos = 0;
};

}  // namespace

QString AdFilter::weekdayColumn(int dayOfWeek) {
    static const char* const columns[] = {"HETFO",  "KEDD",    "SZERDA",  "CSUTORTOK",
                                          "PENTEK", "SZOMBAT", "VASARNAP"};
    return QLatin1String(columns[(dayOfWeek - 1 + 7) % 7]);
}

QString AdFilter::textFor(const QDateTime& now) {
    const QString d = now.date().toString(QStringLiteral("yyyy.MM.dd"));
    const QString t = now.time().toString(QStringLiteral("HH:mm:ss")).left(5);
    return QStringLiteral("(DATKEZD <= '") + d + QStringLiteral("') and (DATVEG >= '") + d +
           QStringLiteral("') and (NAPIMEGJKEZDTIME <= '") + t +
           QStringLiteral("') and (NAPIMEGJVEGETIME >='") + t +
           QStringLiteral("') and (TIP = 1) and (") + weekdayColumn(now.date().dayOfWeek()) +
           QStringLiteral(" = true) and (HATRALEVOKLIKK > 0)");
}

AdFilter::AdFilter(const QString& text) : m_root(Parser(text).parse()) {}
AdFilter::~AdFilter() = default;
AdFilter::AdFilter(AdFilter&&) noexcept = default;
AdFilter& AdFilter::operator=(AdFilter&&) noexcept = default;

bool AdFilter::passes(const QSqlRecord& row) const {
    return m_root->eval(row);
}
