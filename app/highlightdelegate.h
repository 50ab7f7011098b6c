#pragma once

#include <QColor>
#include <QHash>
#include <QStyledItemDelegate>

#include "matchhighlighter.h"

// Paints the grid's cells as the default delegate does, with the parts the last search matched
// on a highlight colour behind the text. Cells without a match take the default path unchanged.
class HighlightDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static const QColor kColour;

    explicit HighlightDelegate(QObject* parent = nullptr);

    void setHighlighter(const MatchHighlighter& highlighter);
    const MatchHighlighter& highlighter() const { return m_highlighter; }

    // The spans marked in a cell's shown text: what paint() highlights.
    QList<MatchSpan> spansFor(const QModelIndex& index) const;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

private:
    struct Marked {
        QString shown;
        QList<MatchSpan> spans;
        int laidOutWidth = -1;        // the text width the runs below were measured for
        QList<QPair<int, int>> runs;  // x offset and width of every mark, in pixels
    };
    const Marked* marked(const QModelIndex& index) const;
    MatchHighlighter m_highlighter;
    // Scrolling repaints the same cells frame after frame: their spans are kept, by cell, with
    // the text they were found in. Emptied by every new search and when it grows large.
    mutable QHash<quint64, Marked> m_cache;
};
