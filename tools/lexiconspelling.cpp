#include "lexiconspelling.h"

#include <QFile>
#include <QProcess>
#include <QStringDecoder>
#include <algorithm>

#include "lexiconrules.h"

namespace {

// Looked up with every run: if the dictionary does not know the first or does know the second,
// hunspell is not doing Hungarian and the pass must not pretend to have checked anything.
const QString kProbeKnown = QStringLiteral("mulandóság");
const QString kProbeUnknown = QStringLiteral("qzxwvkjq");

bool isRomanNumeral(const QString& w) {
    for (const QChar c : w)
        if (!QStringLiteral("IVXLCDM").contains(c)) return false;
    return true;
}

QString withoutDot(const QString& w) {
    return w.endsWith(u'.') ? w.chopped(1) : w;
}

// Letters with hyphens inside ("Nyugat-Európa"), and the full stop right after, since the
// dictionary knows abbreviations only with theirs ("pl.", "stb.").
QStringList tokenize(const QString& text) {
    QStringList out;
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        if (!text[i].isLetter()) {
            ++i;
            continue;
        }
        qsizetype j = i;
        while (j < n && (text[j].isLetter() || text[j].isMark() ||
                         (text[j] == u'-' && j + 1 < n && text[j + 1].isLetter())))
            ++j;
        if (j < n && text[j].isDigit()) {  // "1Kor", "2Sám": part of a reference
            while (j < n && (text[j].isLetterOrNumber())) ++j;
            i = j;
            continue;
        }
        QString w = text.mid(i, j - i);
        // A suffix on a number or a numeral ("1848-ban", "XV.-ig", "12a") is no word of its own.
        if (i > 0 && (text[i - 1].isDigit() || text[i - 1] == u'-')) {
            i = j;
            continue;
        }
        if (j < n && text[j] == u'.') {
            w += u'.';
            // Joined abbreviations ("term.tud.") stay one word.
            while (j + 1 < n && text[j] == u'.' && text[j + 1].isLetter()) {
                qsizetype k = j + 1;
                while (k < n && text[k].isLetter()) ++k;
                w += text.mid(j + 1, k - j - 1);
                j = k;
                if (j < n && text[j] == u'.') w += u'.';
            }
        }
        out << w;
        i = j;
    }
    return out;
}

// "napóra-felirat" may be a Hungarian compound; "Catilina-összeesküvés", "lehet-e" and
// "1848-ban" are not the compound rule's business.
QStringList compoundParts(const QString& w) {
    if (!w.contains(u'-')) return {};
    const QStringList parts = withoutDot(w).split(u'-');
    for (const QString& p : parts)
        if (p.size() < 2 || !p[0].isLower()) return {};
    return parts;
}

bool isAllowed(const QString& w, const QSet<QString>& allowed) {
    const QString bare = withoutDot(w);
    if (allowed.contains(w) || allowed.contains(bare)) return true;
    // Bible books in a place, and labels that head a numbered sense, are the house's own.
    if (LexiconRules::bibleBooks().contains(bare)) return true;
    if (LexiconRules::fieldLabels().contains(w) || LexiconRules::languageLabels().contains(w) ||
        LexiconRules::kindLabels().contains(w))
        return true;
    // A word at the start of a sentence is capitalised; the list holds it as in running text.
    if (!bare.isEmpty() && bare[0].isUpper()) {
        const QString lower = bare.left(1).toLower() + bare.mid(1);
        return allowed.contains(lower);
    }
    return false;
}

}  // namespace

QSet<QString> LexiconSpelling::readAllowList(const QString& path, QStringList* problems,
                                             bool phrases) {
    QSet<QString> words;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *problems << QStringLiteral("%1: cannot open: %2").arg(path, file.errorString());
        return words;
    }
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder(file.readAll());
    if (decoder.hasError()) {
        *problems << QStringLiteral("%1: not valid UTF-8").arg(path);
        return words;
    }
    QString previous;
    const QStringList lines = text.split(u'\n');
    for (int i = 0; i < lines.size(); ++i) {
        const QString& w = lines[i];
        auto fail = [&](const QString& what) {
            *problems << QStringLiteral("%1:%2: %3").arg(path).arg(i + 1).arg(what);
        };
        if (w.startsWith(u'#')) continue;
        if (w.isEmpty()) {
            if (i != lines.size() - 1) fail(QStringLiteral("empty line"));
            continue;
        }
        if (phrases && (w != w.simplified() || w.contains(u'\t'))) {
            fail(QStringLiteral("one entry a line, single blanks only inside"));
            continue;
        }
        if (!phrases && (w != w.trimmed() || w.contains(u' ') || w.contains(u'\t'))) {
            fail(QStringLiteral("one word a line, no blanks"));
            continue;
        }
        if (words.contains(w))
            fail(QStringLiteral("\"%1\" listed twice").arg(w));
        else if (!previous.isEmpty() && LexiconSource::lessThan({w, {}, 0}, {previous, {}, 0}))
            fail(QStringLiteral("\"%1\" out of order (lexicon-tool sort-allow puts it right)")
                     .arg(w));
        words.insert(w);
        previous = w;
    }
    return words;
}

QString LexiconSpelling::proseOf(const LexiconEntry& entry) {
    const LexiconMeaning m = LexiconMeaning::parse(entry.meaning);
    QString definition = m.definition;
    if (m.kind() == QStringLiteral("rövidítés")) {
        // "scilicet: tudniillik" - the expansion is the foreign original.
        const qsizetype colon = definition.indexOf(QStringLiteral(": "));
        if (colon >= 0) definition = definition.mid(colon + 2);
    }
    // The original wording cited in the source note is foreign by nature.
    QString source = m.source;
    for (qsizetype open = source.indexOf(QChar(0x201E)); open >= 0;
         open = source.indexOf(QChar(0x201E), open)) {
        const qsizetype close = source.indexOf(QChar(0x201D), open);
        if (close < 0) break;
        source.replace(open, close - open + 1, QString(close - open + 1, u' '));
    }
    return definition + u' ' + m.literal + u' ' + source;
}

QStringList LexiconSpelling::wordsOf(const LexiconEntry& entry) {
    QSet<QString> headword;
    for (const QString& w : tokenize(entry.term)) {
        headword.insert(withoutDot(w).toCaseFolded());
        for (const QString& part : withoutDot(w).split(u'-')) headword.insert(part.toCaseFolded());
    }
    QStringList out;
    for (const QString& w : tokenize(proseOf(entry))) {
        const QString bare = withoutDot(w);
        if (bare.size() < 2 || isRomanNumeral(bare) || headword.contains(bare.toCaseFolded()))
            continue;
        if (!out.contains(w)) out << w;
    }
    return out;
}

LexiconSpelling::Result LexiconSpelling::run(const std::vector<LexiconEntry>& entries,
                                             const QSet<QString>& allowed) {
    Result result;
    result.unknown.resize(entries.size());
    result.hyphenated.resize(entries.size());

    std::vector<QStringList> words;
    words.reserve(entries.size());
    std::vector<QStringList> compounds(entries.size());
    QSet<QString> lookups;
    for (const LexiconEntry& e : entries) {
        QStringList ws = wordsOf(e);
        for (const QString& w : ws) {
            const QStringList parts = compoundParts(w);
            if (parts.isEmpty()) continue;
            compounds[words.size()] << w;
            for (const QString& part : parts) lookups.insert(part);
        }
        ws.erase(std::remove_if(ws.begin(), ws.end(),
                                [&](const QString& w) { return isAllowed(w, allowed); }),
                 ws.end());
        for (const QString& w : ws) {
            lookups.insert(w);
            if (w.contains(u'-'))
                for (const QString& part : withoutDot(w).split(u'-')) lookups.insert(part);
        }
        words.push_back(std::move(ws));
    }
    QStringList input(lookups.begin(), lookups.end());
    input.sort();
    input.prepend(kProbeUnknown);
    input.prepend(kProbeKnown);

    QProcess hunspell;
    hunspell.start(QStringLiteral("hunspell"),
                   {QStringLiteral("-d"), QStringLiteral("hu_HU"), QStringLiteral("-i"),
                    QStringLiteral("UTF-8"), QStringLiteral("-l")});
    if (!hunspell.waitForStarted(30000)) {
        result.error = QStringLiteral(
                           "spelling: cannot start hunspell (%1); install Debian's hunspell and "
                           "hunspell-hu (scripts/deps)")
                           .arg(hunspell.errorString());
        return result;
    }
    hunspell.write((input.join(u'\n') + u'\n').toUtf8());
    hunspell.closeWriteChannel();
    if (!hunspell.waitForFinished(600000) || hunspell.exitStatus() != QProcess::NormalExit ||
        hunspell.exitCode() != 0) {
        result.error = QStringLiteral("spelling: hunspell -d hu_HU failed: %1")
                           .arg(QString::fromUtf8(hunspell.readAllStandardError()).trimmed());
        return result;
    }
    QSet<QString> unknown;
    for (const QString& w : QString::fromUtf8(hunspell.readAllStandardOutput()).split(u'\n')) {
        if (w.isEmpty()) continue;
        unknown.insert(w);
        if (!lookups.contains(w)) unknown.insert(w + u'.');
    }
    if (!unknown.contains(kProbeUnknown) || unknown.contains(kProbeKnown)) {
        result.error = QStringLiteral(
            "spelling: hunspell is not checking Hungarian (is the hu_HU dictionary, Debian's "
            "hunspell-hu, installed?)");
        return result;
    }
    for (size_t i = 0; i < entries.size(); ++i) {
        for (const QString& w : compounds[i]) {
            const QStringList parts = compoundParts(w);
            if (std::none_of(parts.begin(), parts.end(),
                             [&](const QString& p) { return unknown.contains(p); }))
                result.hyphenated[i] << withoutDot(w);
        }
        for (const QString& w : words[i]) {
            if (!unknown.contains(w)) continue;
            if (w.contains(u'-')) {
                const QStringList parts = withoutDot(w).split(u'-');
                const bool partsFine =
                    std::all_of(parts.begin(), parts.end(), [&](const QString& p) {
                        return (!unknown.contains(p) && lookups.contains(p)) ||
                               isAllowed(p, allowed);
                    });
                if (partsFine) continue;
            }
            const QString bare = withoutDot(w);
            if (!result.unknown[i].contains(bare)) result.unknown[i] << bare;
        }
    }
    return result;
}
