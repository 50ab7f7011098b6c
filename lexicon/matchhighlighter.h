#pragma once

#include <QList>
#include <QString>
#include <memory>

#include "searchmode.h"

class LikePattern;

// A part of a shown text that the search matched: UTF-16 positions in that very string, as
// QString, QTextLayout and QFontMetrics count them.
struct MatchSpan {
    int start = 0;
    int length = 0;
    friend bool operator==(const MatchSpan& a, const MatchSpan& b) {
        return a.start == b.start && a.length == b.length;
    }
};

// Which parts of a term or a meaning a search matched, for highlighting them in the grid and the
// viewer. Build one per search (it compiles the text once) and ask it for every cell painted:
//
//     MatchHighlighter marks(SearchMode::Forgiving, QStringLiteral("kozepkor"));
//     marks.spans(QStringLiteral("Középkori")) == {{0, 8}}   // "Középkor", accents included
//
// The spans are the same matches the search makes, in the ORIGINAL text:
// - Written mode compares as SQLite's LIKE does (A-Z match a-z, nothing else folds); the text
//   is used untrimmed, as that search uses it.
// - Forgiving mode trims and folds the text and folds the shown string (TextFold), then maps the
//   match back: a span always covers whole characters of the original, so a letter that folds to
//   several ("한" to three jamo) is marked whole when any part of it matched, and combining marks
//   typed after a matched letter (e + U+0301) belong to it.
// - Every match is reported, left to right, none overlapping; each starts as early as possible
//   and is as short as possible from there, so with wildcards ("ab%ov") the span runs from the
//   first "ab" to the nearest "ov" after it. '%' at the ends of the text adds nothing; a text
//   that matches only emptily ("", "%") marks nothing.
// - Pass the string as it is shown (the model's values, trailing blanks already removed); a
//   match that lay only in removed characters is not shown.
//
// Spans are sorted by start. A default-made highlighter marks nothing (the whole table shown).
class MatchHighlighter {
public:
    MatchHighlighter();
    MatchHighlighter(SearchMode mode, const QString& searchText);
    ~MatchHighlighter();
    MatchHighlighter(const MatchHighlighter&);
    MatchHighlighter& operator=(const MatchHighlighter&);

    QList<MatchSpan> spans(const QString& shown) const;
    // True when no text can get a span (no search, or only wildcards '%').
    bool isEmpty() const;

    // One-off form of the above.
    static QList<MatchSpan> spans(const QString& shown, SearchMode mode, const QString& searchText);

private:
    SearchMode m_mode = SearchMode::Written;
    std::shared_ptr<const LikePattern> m_pattern;  // shared between copies, never changed
};
