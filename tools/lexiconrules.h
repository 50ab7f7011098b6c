#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "lexiconsource.h"

// A rule of the house standard that one entry breaks.
struct LexiconFinding {
    QString rule;     // "labels", "literal", "source", "headword", "end", "spelling"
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

// The house rules that can be checked on a single line, spelling apart.
class LexiconRules {
public:
    static const QStringList& languageLabels();
    static const QStringList& kindLabels();
    static const QStringList& fieldLabels();
    static const QStringList& bibleBooks();

    static QList<LexiconFinding> check(const LexiconEntry& entry);

    static QList<LexiconFinding> checkLabels(const LexiconMeaning& m);
    static QList<LexiconFinding> checkLiteral(const LexiconMeaning& m);
    static QList<LexiconFinding> checkSource(const LexiconMeaning& m);
    static QList<LexiconFinding> checkHeadword(const QString& term, const LexiconMeaning& m);
    static QList<LexiconFinding> checkEnd(const QString& meaning);
};
