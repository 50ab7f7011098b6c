#include "adfilter.h"

#include <QVariant>
#include <vector>

namespace {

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
        if (c.isSpace()) {
            ++i;
        } else if (c == u'(' || c == u')') {
            out.push_back({c == u'(' ? Tok::LParen : Tok::RParen, QString(c)});
            ++i;
        } else if (c == u'\'') {
            QString lit;
            ++i;
            for (;;) {
                if (i >= s.size()) throw AdFilterError("unterminated literal in filter");
                if (s[i] == u'\'') {
                    if (i + 1 < s.size() && s[i + 1] == u'\'') {
                        lit += u'\'';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                lit += s[i++];
            }
            out.push_back({Tok::String, lit});
        } else if (c == u'<' || c == u'>' || c == u'=') {
            QString op(c);
            ++i;
            if (i < s.size() && (s[i] == u'=' || (c == u'<' && s[i] == u'>'))) op += s[i++];
            out.push_back({Tok::Op, op});
        } else if (c.isDigit() || (c == u'-' && i + 1 < s.size() && s[i + 1].isDigit())) {
            qsizetype j = i + 1;
            while (j < s.size() && (s[j].isDigit() || s[j] == u'.')) ++j;
            out.push_back({Tok::Number, s.mid(i, j - i)});
            i = j;
        } else if (c.isLetter() || c == u'_') {
            qsizetype j = i + 1;
            while (j < s.size() && (s[j].isLetterOrNumber() || s[j] == u'_')) ++j;
            out.push_back({Tok::Ident, s.mid(i, j - i)});
            i = j;
        } else {
            throw AdFilterError(
                QStringLiteral("unexpected character '%1' in filter").arg(c).toStdString());
        }
    }
    out.push_back({Tok::End, QString()});
    return out;
}

bool keyword(const Token& t, const char* word) {
    return t.kind == Tok::Ident && t.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

QDate parseDay(const QString& s) {
    for (const char* f : {"yyyy.MM.dd", "yyyy-MM-dd", "yyyy.MM.dd.", "yyyy. MM. dd."}) {
        const QDate d = QDate::fromString(s.trimmed(), QLatin1String(f));
        if (d.isValid()) return d;
    }
    return QDate();
}

QTime parseTime(const QString& s) {
    for (const char* f : {"hh:mm", "hh:mm:ss", "h:mm", "h:mm:ss"}) {
        const QTime t = QTime::fromString(s.trimmed(), QLatin1String(f));
        if (t.isValid()) return t;
    }
    return QTime();
}

template <typename T>
bool compare(const T& a, const QString& op, const T& b) {
    if (op == QLatin1String("=")) return a == b;
    if (op == QLatin1String("<>")) return !(a == b);
    if (op == QLatin1String("<")) return a < b;
    if (op == QLatin1String("<=")) return !(b < a);
    if (op == QLatin1String(">")) return b < a;
    if (op == QLatin1String(">=")) return !(a < b);
    throw AdFilterError(QStringLiteral("unknown operator %1").arg(op).toStdString());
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
    enum Kind { And, Or, Not, Compare } kind = Compare;
    std::unique_ptr<Node> left, right;
    QString column, op;
    Token literal{Tok::End, QString()};

    bool eval(const QSqlRecord& row) const {
        switch (kind) {
            case And:
                return left->eval(row) && right->eval(row);
            case Or:
                return left->eval(row) || right->eval(row);
            case Not:
                return !left->eval(row);
            case Compare:
                return evalCompare(row);
        }
        return false;
    }

    bool evalCompare(const QSqlRecord& row) const {
        const int index = row.indexOf(column);  // field names ignore case
        if (index < 0)
            throw AdFilterError(
                QStringLiteral("unknown column %1 in filter").arg(column).toStdString());
        const QVariant v = row.value(index);
        if (v.isNull()) return false;
        if (literal.kind == Tok::Ident) {  // true / false
            const bool want = keyword(literal, "true");
            bool ok = false;
            const qlonglong n = v.toLongLong(&ok);
            if (!ok)
                throw AdFilterError(
                    QStringLiteral("column %1 is not a truth value").arg(column).toStdString());
            return compare(n != 0, op, want);
        }
        const QVariant value = literal.kind == Tok::String ? readTemporal(v) : v;
        switch (value.metaType().id()) {
            case QMetaType::QDate:
            case QMetaType::QDateTime: {
                const QDate day = parseDay(literal.text);
                if (!day.isValid())
                    throw AdFilterError(
                        QStringLiteral("'%1' is not a date").arg(literal.text).toStdString());
                if (value.metaType().id() == QMetaType::QDate)
                    return compare(value.toDate(), op, day);
                return compare(value.toDateTime(), op,
                               QDateTime(day, QTime(0, 0), value.toDateTime().timeSpec()));
            }
            case QMetaType::QTime: {
                const QTime t = parseTime(literal.text);
                if (!t.isValid())
                    throw AdFilterError(QStringLiteral("'%1' is not a time of day")
                                            .arg(literal.text)
                                            .toStdString());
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
                throw AdFilterError(QStringLiteral("cannot compare %1 with '%2'")
                                        .arg(column, literal.text)
                                        .toStdString());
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
        auto root = orExpr();
        if (peek().kind != Tok::End)
            throw AdFilterError("unexpected text at the end of the filter");
        return root;
    }

private:
    const Token& peek() const { return m_tokens[m_pos]; }
    Token take() { return m_tokens[m_pos++]; }

    std::unique_ptr<AdFilter::Node> binary(AdFilter::Node::Kind kind,
                                           std::unique_ptr<AdFilter::Node> l,
                                           std::unique_ptr<AdFilter::Node> r) {
        auto n = std::make_unique<AdFilter::Node>();
        n->kind = kind;
        n->left = std::move(l);
        n->right = std::move(r);
        return n;
    }

    std::unique_ptr<AdFilter::Node> orExpr() {
        auto left = andExpr();
        while (keyword(peek(), "or")) {
            take();
            left = binary(AdFilter::Node::Or, std::move(left), andExpr());
        }
        return left;
    }

    std::unique_ptr<AdFilter::Node> andExpr() {
        auto left = unary();
        while (keyword(peek(), "and")) {
            take();
            left = binary(AdFilter::Node::And, std::move(left), unary());
        }
        return left;
    }

    std::unique_ptr<AdFilter::Node> unary() {
        if (keyword(peek(), "not")) {
            take();
            return binary(AdFilter::Node::Not, unary(), nullptr);
        }
        if (peek().kind == Tok::LParen) {
            take();
            auto inner = orExpr();
            if (take().kind != Tok::RParen) throw AdFilterError("missing ')' in filter");
            return inner;
        }
        const Token column = take();
        if (column.kind != Tok::Ident || keyword(column, "and") || keyword(column, "or"))
            throw AdFilterError("column name expected in filter");
        const Token op = take();
        if (op.kind != Tok::Op) throw AdFilterError("comparison expected in filter");
        const Token value = take();
        const bool truth = keyword(value, "true") || keyword(value, "false");
        if (value.kind != Tok::String && value.kind != Tok::Number && !truth)
            throw AdFilterError("value expected in filter");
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
