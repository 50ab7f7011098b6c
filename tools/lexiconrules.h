#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <vector>

#include "lexiconsource.h"

// A rule of the house standard that one entry breaks.
struct LexiconFinding {
    QString rule;     // "labels", "literal", "redundant", "source", "headword", "evaluative",
                      // "end", "compound", "spelling"
    QString message;  // what is wrong, for the person editing the line
};

// The parts of a meaning: "(LABELS) Definition. Szó szerint: „…”. Forrás: …"
struct LexiconMeaning {
    bool hasLabels = false;
    QStringList labels;
    QString definition;  // from after the labels up to "Szó szerint:" or "Forrás:"
    QString literal;     // "Szó szerint: …" up to "Forrás:", empty when absent
    QString source;      // "Forrás: …" to the end, empty when absent

    static LexiconMeaning parse(const QString& meaning);
    QString kind() const;  // the kind label, empty when there is none
};

// What a person has read and found right where a rule can only raise a question: capitalised
// headwords of several words that are names or titles rather than sentences, and hyphenated
// compounds that keep their hyphen.
struct LexiconReviewed {
    QSet<QString> titles;
    QSet<QString> hyphenated;

    // What the lists hold that the lexicon no longer has: a title that is no headword, a word
    // that no entry's prose uses (hyphenated: per entry, as the spelling pass found them).
    // Sorted, so that the report is the same every time.
    QStringList staleTitles(const std::vector<LexiconEntry>& entries) const;
    QStringList staleHyphenated(const std::vector<QStringList>& hyphenatedPerEntry) const;
};

// The house rules that can be checked on a single line, spelling apart.
class LexiconRules {
public:
    static const QStringList& languageLabels();
    static const QStringList& kindLabels();
    static const QStringList& fieldLabels();
    static const QStringList& bibleBooks();

    static const QStringList& evaluativeWords();

    static QList<LexiconFinding> check(const LexiconEntry& entry,
                                       const LexiconReviewed& reviewed = {});

    static QList<LexiconFinding> checkLabels(const LexiconMeaning& m);
    static QList<LexiconFinding> checkLiteral(const LexiconMeaning& m);
    static QList<LexiconFinding> checkSource(const LexiconMeaning& m);
    static QList<LexiconFinding> checkRedundantLiteral(const LexiconMeaning& m);
    static QList<LexiconFinding> checkHeadword(const QString& term, const LexiconMeaning& m,
                                               const QSet<QString>& titles = {});
    static QList<LexiconFinding> checkEvaluative(const LexiconMeaning& m);
    static QList<LexiconFinding> checkEnd(const QString& meaning);

    // A hyphenated word whose parts are all Hungarian dictionary words, held to the syllable
    // rule of compounds (AkH. 12 §139).
    static QList<LexiconFinding> checkCompound(const QString& word, const QSet<QString>& reviewed);
    static int syllables(const QString& word);

    // The words of a text as the redundancy rule compares them: folded, digits apart.
    static QStringList foldedWords(const QString& text);
};
