#pragma once

#include <QSet>
#include <QString>
#include <QStringList>
#include <vector>

#include "lexiconsource.h"

// The Hungarian spelling pass: every word of the definitions that Debian's Hungarian hunspell
// dictionary does not know and the reviewed allow-list does not hold. One hunspell process reads
// every distinct word once, so the pass takes seconds and gives the same answer on every run.
class LexiconSpelling {
public:
    // Reads the allow-list: "#" comment lines, then one word a line, sorted, each once. The
    // reviewed headword lists hold phrases, one a line, with single blanks inside.
    static QSet<QString> readAllowList(const QString& path, QStringList* problems,
                                       bool phrases = false);

    // The part of a meaning that is Hungarian prose: the labels, an abbreviation's expansion and
    // the original wording quoted in "Forrás:" are blanked out.
    static QString proseOf(const LexiconEntry& entry);

    // The words of the prose to look up: no numerals, no single letters, no word that also
    // stands in the entry's own headword.
    static QStringList wordsOf(const LexiconEntry& entry);

    struct Result {
        QString error;                     // hunspell missing or not working; empty when fine
        std::vector<QStringList> unknown;  // per entry, in entry order
        // Per entry: the hyphenated words of the prose whose parts are all lower-case words of
        // the dictionary, for the compound rule.
        std::vector<QStringList> hyphenated;
    };
    static Result run(const std::vector<LexiconEntry>& entries, const QSet<QString>& allowed);
};
