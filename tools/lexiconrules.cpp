#include "lexiconrules.h"

#include <QRegularExpression>

#include "textfold.h"

namespace {

const QString kLiteral = QStringLiteral("Szó szerint");
const QString kSource = QStringLiteral("Forrás:");
const QChar kOpenQuote(0x201E);   // „
const QChar kCloseQuote(0x201D);  // ”
const QChar kEllipsis(0x2026);    // …

bool endsSentence(QChar c) {
    return c == u'.' || c == u'!' || c == u'?' || c == kEllipsis;
}

LexiconFinding finding(const char* rule, const QString& message) {
    return {QLatin1String(rule), message};
}

// The numbered places of a source outside its notes in parentheses: "I,11,8", "I–II, 94,2",
// "50,17,207", "4,9". Which numeral opens each tells its style.
struct PlaceStyles {
    bool roman = false;
    bool arabic = false;
};

PlaceStyles placeStyles(const QString& place) {
    static const QRegularExpression re(
        QStringLiteral("(?<![\\w.,])([IVXLCDM]+(?:–[IVXLCDM]+)?|\\d+)(?:,\\s?\\d+)+"));
    PlaceStyles out;
    for (auto it = re.globalMatch(place); it.hasNext();) {
        const QString first = it.next().captured(1);
        if (first[0].isDigit())
            out.arabic = true;
        else
            out.roman = true;
    }
    return out;
}

}  // namespace

QStringList LexiconReviewed::staleTitles(const std::vector<LexiconEntry>& entries) const {
    QSet<QString> left = titles;
    for (const LexiconEntry& e : entries) left.remove(e.term);
    QStringList out(left.begin(), left.end());
    out.sort();
    return out;
}

QStringList LexiconReviewed::staleHyphenated(
    const std::vector<QStringList>& hyphenatedPerEntry) const {
    QSet<QString> left = hyphenated;
    for (const QStringList& words : hyphenatedPerEntry)
        for (const QString& w : words) left.remove(w);
    QStringList out(left.begin(), left.end());
    out.sort();
    return out;
}

LexiconMeaning LexiconMeaning::parse(const QString& meaning) {
    LexiconMeaning m;
    qsizetype start = 0;
    if (meaning.startsWith(u'(')) {
        const qsizetype close = meaning.indexOf(u')');
        if (close > 0) {
            m.hasLabels = true;
            m.labels = meaning.mid(1, close - 1).split(QStringLiteral(", "));
            start = close + 1;
            while (start < meaning.size() && meaning[start] == u' ') ++start;
        }
    }
    const qsizetype literalAt = meaning.indexOf(kLiteral, start);
    const qsizetype sourceAt = meaning.indexOf(kSource, start);
    const qsizetype end = meaning.size();
    qsizetype definitionEnd = end;
    if (literalAt >= 0) definitionEnd = literalAt;
    if (sourceAt >= 0 && sourceAt < definitionEnd) definitionEnd = sourceAt;
    m.definition = meaning.mid(start, definitionEnd - start).trimmed();
    if (literalAt >= 0) {
        const qsizetype literalEnd = sourceAt > literalAt ? sourceAt : end;
        m.literal = meaning.mid(literalAt, literalEnd - literalAt).trimmed();
    }
    if (sourceAt >= 0) m.source = meaning.mid(sourceAt).trimmed();
    return m;
}

QString LexiconMeaning::kind() const {
    for (const QString& l : labels)
        if (LexiconRules::kindLabels().contains(l)) return l;
    return {};
}

const QStringList& LexiconRules::languageLabels() {
    static const QStringList list = {
        QStringLiteral("gör."), QStringLiteral("újgör."),    QStringLiteral("fr."),
        QStringLiteral("ném."), QStringLiteral("ang."),      QStringLiteral("ol."),
        QStringLiteral("sp."),  QStringLiteral("port."),     QStringLiteral("hol."),
        QStringLiteral("or."),  QStringLiteral("héb."),      QStringLiteral("arám"),
        QStringLiteral("arab"), QStringLiteral("szanszkr."), QStringLiteral("jap."),
        QStringLiteral("kín."), QStringLiteral("skand.")};
    return list;
}

const QStringList& LexiconRules::kindLabels() {
    static const QStringList list = {QStringLiteral("rövidítés"), QStringLiteral("szólás"),
                                     QStringLiteral("közm."), QStringLiteral("felirat")};
    return list;
}

const QStringList& LexiconRules::fieldLabels() {
    static const QStringList list = {
        QStringLiteral("ált."),      QStringLiteral("jog"),       QStringLiteral("dipl."),
        QStringLiteral("közg."),     QStringLiteral("pol."),      QStringLiteral("tört."),
        QStringLiteral("kat."),      QStringLiteral("filoz."),    QStringLiteral("log."),
        QStringLiteral("teol."),     QStringLiteral("egyh."),     QStringLiteral("liturg."),
        QStringLiteral("bibl."),     QStringLiteral("irod."),     QStringLiteral("rét."),
        QStringLiteral("nyelvt."),   QStringLiteral("filol."),    QStringLiteral("zene"),
        QStringLiteral("műv."),      QStringLiteral("épít."),     QStringLiteral("orv."),
        QStringLiteral("anat."),     QStringLiteral("szemészet"), QStringLiteral("gyógysz."),
        QStringLiteral("pszich."),   QStringLiteral("biol."),     QStringLiteral("bot."),
        QStringLiteral("zool."),     QStringLiteral("kém."),      QStringLiteral("fiz."),
        QStringLiteral("csill."),    QStringLiteral("mat."),      QStringLiteral("tud."),
        QStringLiteral("term.tud."), QStringLiteral("isk.")};
    return list;
}

const QStringList& LexiconRules::bibleBooks() {
    // The abbreviations of the Szent István Társulat Bible, Old and New Testament in order.
    static const QStringList list =
        QStringLiteral(
            "Ter Kiv Lev Szám MTörv Józs Bír Rut 1Sám 2Sám 1Kir 2Kir 1Krón 2Krón Ezd Neh Tób "
            "Judit Eszt 1Mak 2Mak Jób Zsolt Péld Préd Én Bölcs Sir Iz Jer Siral Bár Ez Dán Oz Jo "
            "Ám Abd Jón Mik Náh Hab Szof Ag Zak Mal Mt Mk Lk Jn ApCsel Róm 1Kor 2Kor Gal Ef Fil "
            "Kol 1Tessz 2Tessz 1Tim 2Tim Tit Filem Zsid Jak 1Pt 2Pt 1Jn 2Jn 3Jn Júd Jel")
            .split(u' ');
    return list;
}

const QStringList& LexiconRules::evaluativeWords() {
    // Superlatives of fame, rank and worth match in every inflected form ("legismertebbé");
    // the others as whole words. A word that is the meaning itself ("optimum: a legjobb") is
    // not on the list.
    static const QStringList list = {
        QStringLiteral("legbefolyásosabb"), QStringLiteral("legfontosabb"),
        QStringLiteral("leghíresebb"),      QStringLiteral("legismertebb"),
        QStringLiteral("legjelentősebb"),   QStringLiteral("legjelesebb"),
        QStringLiteral("legkedveltebb"),    QStringLiteral("legkiemelkedőbb"),
        QStringLiteral("legkiválóbb"),      QStringLiteral("legnagyszerűbb"),
        QStringLiteral("legnépszerűbb"),    QStringLiteral("legnevezetesebb"),
        QStringLiteral("legolvasottabb"),   QStringLiteral("legsikeresebb"),
        QStringLiteral("legzseniálisabb"),  QStringLiteral("híres"),
        QStringLiteral("zseniális")};
    return list;
}

QList<LexiconFinding> LexiconRules::check(const LexiconEntry& entry,
                                          const LexiconReviewed& reviewed) {
    const LexiconMeaning m = LexiconMeaning::parse(entry.meaning);
    return checkLabels(m) + checkLiteral(m) + checkRedundantLiteral(m) + checkSource(m) +
           checkHeadword(entry.term, m, reviewed.titles) + checkEvaluative(m) +
           checkEnd(entry.meaning);
}

QStringList LexiconRules::foldedWords(const QString& text) {
    QStringList out;
    QString word;
    for (const QChar c : TextFold::fold(text)) {
        if (c.isLetter()) {
            word += c;
        } else if (!word.isEmpty()) {
            out << word;
            word.clear();
        }
    }
    if (!word.isEmpty()) out << word;
    return out;
}

QList<LexiconFinding> LexiconRules::checkRedundantLiteral(const LexiconMeaning& m) {
    const qsizetype open = m.literal.indexOf(kOpenQuote);
    const qsizetype close = m.literal.indexOf(kCloseQuote, open + 1);
    if (open < 0 || close < 0) return {};
    const QStringList words = foldedWords(m.literal.mid(open + 1, close - open - 1));
    if (words.isEmpty()) return {};
    const QStringList definition = foldedWords(m.definition);
    const QSet<QString> known(definition.begin(), definition.end());
    for (const QString& w : words)
        if (!known.contains(w)) return {};
    return {finding("redundant",
                    QStringLiteral("every word of the \"Szó szerint\" text already stands in "
                                   "the definition (drop it, or give the literal sense the "
                                   "definition does not)"))};
}

QList<LexiconFinding> LexiconRules::checkEvaluative(const LexiconMeaning& m) {
    QList<LexiconFinding> out;
    QString word;
    const auto judge = [&](const QString& w) {
        const QString lower = w.toLower();
        for (const QString& e : evaluativeWords()) {
            const bool stem = e.startsWith(QStringLiteral("leg"));
            if (stem ? lower.startsWith(e) : lower == e) {
                out << finding("evaluative",
                               QStringLiteral("\"%1\" judges instead of explaining").arg(w));
                return;
            }
        }
    };
    for (const QChar c : m.definition + u' ') {
        if (c.isLetter() || c.isMark()) {
            word += c;
        } else if (!word.isEmpty()) {
            judge(word);
            word.clear();
        }
    }
    return out;
}

int LexiconRules::syllables(const QString& word) {
    int n = 0;
    for (const QChar c : TextFold::fold(word))
        if (QStringLiteral("aeiou").contains(c)) ++n;
    return n;
}

QList<LexiconFinding> LexiconRules::checkCompound(const QString& word,
                                                  const QSet<QString>& reviewed) {
    if (!word.contains(u'-') || reviewed.contains(word)) return {};
    if (syllables(word) <= 6)
        return {finding("compound",
                        QStringLiteral("\"%1\": a compound of at most six syllables is written "
                                       "as one word (AkH. 12 §139); a coordinating pair or "
                                       "another reviewed exception goes in lexicon-hyphens.txt")
                            .arg(word))};
    return {finding("compound",
                    QStringLiteral("\"%1\": over six syllables the hyphen stands only with "
                                   "three or more members (AkH. 12 §139); review it, then write "
                                   "it as one word or list it in lexicon-hyphens.txt")
                        .arg(word))};
}

QList<LexiconFinding> LexiconRules::checkLabels(const LexiconMeaning& m) {
    if (!m.hasLabels) return {finding("labels", QStringLiteral("no label group at the start"))};
    QList<LexiconFinding> out;
    // Groups in their fixed order: 0 language, 1 kind, 2 field.
    int group = 0;
    int kinds = 0;
    int fields = 0;
    QStringList seen;
    for (const QString& l : m.labels) {
        int g = -1;
        if (languageLabels().contains(l))
            g = 0;
        else if (kindLabels().contains(l))
            g = 1;
        else if (fieldLabels().contains(l))
            g = 2;
        if (g < 0) {
            out << finding("labels", QStringLiteral("unknown label \"%1\"").arg(l));
            continue;
        }
        if (seen.contains(l))
            out << finding("labels", QStringLiteral("label \"%1\" given twice").arg(l));
        seen << l;
        if (g < group)
            out << finding(
                "labels",
                QStringLiteral("label \"%1\" out of order (language, kind, field)").arg(l));
        group = std::max(group, g);
        kinds += g == 1;
        fields += g == 2;
    }
    if (kinds > 1) out << finding("labels", QStringLiteral("more than one kind label"));
    if (fields == 0) out << finding("labels", QStringLiteral("no field label (use \"ált.\")"));
    if (fields > 2) out << finding("labels", QStringLiteral("more than two field labels"));
    if (m.definition.isEmpty())
        out << finding("labels", QStringLiteral("no definition after the labels"));
    return out;
}

QList<LexiconFinding> LexiconRules::checkLiteral(const LexiconMeaning& m) {
    if (m.literal.isEmpty()) return {};
    const QString& t = m.literal;
    const QString head = kLiteral + QStringLiteral(": ") + kOpenQuote;
    if (!t.startsWith(head))
        return {finding("literal", QStringLiteral("\"Szó szerint\" is not followed by \": „\""))};
    if (t.indexOf(kLiteral, 1) >= 0)
        return {finding("literal", QStringLiteral("more than one \"Szó szerint\""))};
    const qsizetype close = t.indexOf(kCloseQuote, head.size());
    if (close < 0) return {finding("literal", QStringLiteral("„ without a closing ”"))};
    if (close == head.size()) return {finding("literal", QStringLiteral("empty quotation"))};
    const QString after = t.mid(close + 1);
    if (endsSentence(t[close - 1])) {
        if (!after.isEmpty())
            return {finding("literal",
                            QStringLiteral("text after a quotation that ends its own sentence "
                                           "(only \"Forrás:\" may follow; notes go in the "
                                           "definition)"))};
    } else if (after != QStringLiteral(".")) {
        return {
            finding("literal", after.isEmpty()
                                   ? QStringLiteral("no full stop after the closing ”")
                                   : QStringLiteral("only a full stop may follow the "
                                                    "closing ” (then \"Forrás:\"; notes go in the "
                                                    "definition)"))};
    }
    return {};
}

QList<LexiconFinding> LexiconRules::checkSource(const LexiconMeaning& m) {
    if (m.source.isEmpty()) return {};
    const QString& t = m.source;
    if (t.indexOf(kSource, 1) >= 0)
        return {finding("source", QStringLiteral("more than one \"Forrás:\""))};
    if (!t.startsWith(kSource + u' ') || t.size() <= kSource.size() + 1)
        return {finding("source", QStringLiteral("nothing after \"Forrás:\""))};
    QList<LexiconFinding> out;
    // The place stands outside the notes in parentheses, in Arabic numerals or as a book in
    // Roman numerals before a comma or a note ("Etika I, függelék"); a year in a note is no
    // place, nor is an ordinal ("XIV. Lajos", "Faust I.").
    QString place;
    int depth = 0;
    for (const QChar c : t) {
        if (c == u'(' && depth++ == 0) place += u'(';
        if (depth == 0) place += c;
        if (c == u')' && depth > 0) --depth;
    }
    static const QRegularExpression number(QStringLiteral("\\d|\\s[IVXLCDM]+(?=,|\\s*\\()"));
    if (!place.contains(number))
        out << finding("source", QStringLiteral("no exact place (book, chapter, line) given"));
    const PlaceStyles styles = placeStyles(place);
    if (styles.roman && styles.arabic)
        out << finding("source",
                       QStringLiteral("Roman and Arabic book numbers mixed (one number style "
                                      "for the places of one source)"));
    static const QRegularExpression bible(QStringLiteral("^Forrás: Biblia, (\\S+) \\d+,\\d+"));
    if (t.startsWith(QStringLiteral("Forrás: Biblia"))) {
        const QRegularExpressionMatch b = bible.match(t);
        if (!b.hasMatch())
            out << finding("source", QStringLiteral("Bible place not as \"Biblia, Ter 4,9\""));
        else if (!bibleBooks().contains(b.captured(1)))
            out << finding("source",
                           QStringLiteral("unknown Bible book \"%1\"").arg(b.captured(1)));
    }
    if (!t.endsWith(u'.'))
        out << finding("source", QStringLiteral("does not end with a full stop"));
    return out;
}

QList<LexiconFinding> LexiconRules::checkHeadword(const QString& term, const LexiconMeaning& m,
                                                  const QSet<QString>& titles) {
    if (term.isEmpty()) return {};
    const QString kind = m.kind();
    const bool capital = term[0].isUpper();
    const QChar last = term.back();
    if (!kind.isEmpty() && kind != QStringLiteral("rövidítés") && capital && term.contains(u' ') &&
        !endsSentence(last))
        return {finding("headword",
                        QStringLiteral("a sentence headword (%1, capital, several words) ends "
                                       "with . ! ? or …")
                            .arg(kind))};
    if (last == u'.' && !term.endsWith(QStringLiteral("..")) &&
        kind != QStringLiteral("rövidítés") && !capital)
        return {finding("headword",
                        QStringLiteral("a full stop after a headword that is neither a sentence "
                                       "(capital first) nor an abbreviation"))};
    // Whatever the labels: a capital first marks a sentence, unless the headword is a name or a
    // title that a person has listed as such.
    if (capital && term.contains(u' ') && !endsSentence(last) && !titles.contains(term))
        return {finding("headword",
                        QStringLiteral("a capitalised headword of several words is a sentence "
                                       "and ends with . ! ? or …; a phrase is written in lower "
                                       "case; a name or title goes in lexicon-titles.txt"))};
    return {};
}

QList<LexiconFinding> LexiconRules::checkEnd(const QString& meaning) {
    if (meaning.isEmpty()) return {};
    const QChar last = meaning.back();
    if (last == u'.') return {};
    if (last == kCloseQuote && meaning.size() > 1 && endsSentence(meaning[meaning.size() - 2]))
        return {};
    return {finding("end", QStringLiteral("the meaning does not end with a full stop"))};
}
