#include "lexiconsource.h"

#include <QFile>
#include <QSet>
#include <QStringDecoder>

namespace {

bool isControl(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

int codePoints(const QString& s) {
    return static_cast<int>(s.toUcs4().size());
}

}  // namespace

QString LexiconSource::sortKey(const QString& term) {
    const QString decomposed = term.normalized(QString::NormalizationForm_KD);
    QString key;
    key.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        if (c.category() != QChar::Mark_NonSpacing) key.append(c);
    }
    return key.toCaseFolded();
}

bool LexiconSource::lessThan(const LexiconEntry& a, const LexiconEntry& b) {
    const int byKey = sortKey(a.term).compare(sortKey(b.term));
    return byKey != 0 ? byKey < 0 : a.term < b.term;
}

LexiconSource LexiconSource::read(const QString& path) {
    LexiconSource src;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        src.problems << QStringLiteral("%1: cannot open: %2").arg(path, file.errorString());
        return src;
    }
    const QByteArray bytes = file.readAll();
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder(bytes);
    if (decoder.hasError()) {
        src.problems << QStringLiteral("%1: not valid UTF-8").arg(path);
        return src;
    }
    if (text.startsWith(QChar(0xFEFF)))
        src.problems << QStringLiteral("%1: byte order mark").arg(path);

    QSet<QString> seen;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        const QString& line = lines[i];
        const int no = i + 1;
        auto fail = [&](const QString& what) {
            src.problems << QStringLiteral("%1:%2: %3").arg(path).arg(no).arg(what);
        };
        if (line.isEmpty()) {
            if (i != lines.size() - 1) fail(QStringLiteral("empty line"));
            continue;
        }
        const QStringList fields = line.split(QLatin1Char('\t'));
        if (fields.size() != 2) {
            fail(QStringLiteral("expected term<TAB>meaning"));
            continue;
        }
        LexiconEntry e{fields[0], fields[1], no};
        for (const QString* f : {&e.term, &e.meaning}) {
            if (f->isEmpty())
                fail(QStringLiteral("empty field"));
            else if (*f != f->trimmed())
                fail(QStringLiteral("white space at the edge of a field"));
            for (char32_t c : f->toUcs4()) {
                if (isControl(c)) {
                    fail(QStringLiteral("control character U+%1")
                             .arg(quint32(c), 4, 16, QLatin1Char('0')));
                    break;
                }
            }
            // Hungarian text never has õ or û; a French or Portuguese headword may ("goût").
            if (f == &e.meaning && (f->contains(QChar(0x00F5)) || f->contains(QChar(0x00FB)) ||
                                    f->contains(QChar(0x00D5)) || f->contains(QChar(0x00DB))))
                fail(QStringLiteral("õ/û where Hungarian writes ő/ű"));
        }
        if (codePoints(e.term) > kMaxTerm)
            fail(QStringLiteral("term longer than %1 characters").arg(kMaxTerm));
        if (codePoints(e.meaning) > kMaxMeaning)
            fail(QStringLiteral("meaning longer than %1 characters").arg(kMaxMeaning));
        const QString folded = e.term.toCaseFolded();
        if (seen.contains(folded)) fail(QStringLiteral("duplicate term \"%1\"").arg(e.term));
        seen.insert(folded);
        src.entries.push_back(std::move(e));
    }
    return src;
}

QStringList LexiconSource::orderProblems() const {
    QStringList out;
    for (size_t i = 1; i < entries.size(); ++i) {
        if (lessThan(entries[i], entries[i - 1])) {
            out << QStringLiteral("line %1: \"%2\" should come before \"%3\"")
                       .arg(entries[i].line)
                       .arg(entries[i].term, entries[i - 1].term);
        }
    }
    return out;
}
