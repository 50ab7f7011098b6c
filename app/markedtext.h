#pragma once

#include <QList>
#include <QString>

#include "matchhighlighter.h"

// A text as rich text with the parts a search matched on the highlight colour: the text itself
// escaped piece by piece, so nothing in it can act as markup; only the mark spans are ours.
// Blanks and line breaks are kept, long lines wrap.
class MarkedText {
public:
    static QString html(const QString& text, const QList<MatchSpan>& spans);
};
