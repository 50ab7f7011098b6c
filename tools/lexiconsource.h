#pragma once

#include <QString>
#include <QStringList>
#include <vector>

// One line of resources/lexicon.tsv.
struct LexiconEntry {
    QString term;
    QString meaning;
    int line = 0;
};

struct LexiconSource {
    std::vector<LexiconEntry> entries;
    QStringList problems;  // "file:line: what is wrong", empty when the file is sound

    static constexpr int kMaxTerm = 50;
    static constexpr int kMaxMeaning = 650;

    // Reads and validates the structure of every line (encoding, fields, lengths, characters,
    // duplicates). Order and size are checked separately because the build does not need them.
    static LexiconSource read(const QString& path);

    // The order the file keeps: case and accents ignored, ties broken by the exact text.
    static QString sortKey(const QString& term);
    static bool lessThan(const LexiconEntry& a, const LexiconEntry& b);
    QStringList orderProblems() const;
};
