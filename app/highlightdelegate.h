#pragma once

#include <QColor>
#include <QHash>
#include <QStyledItemDelegate>

#include "matchhighlighter.h"

// Paints the grid's cells as the default delegate does, with the parts the last search matched
// on a highlight colour behind the text. A cell cut by the column or by the grid's right edge
// ends in "…", marked itself when a match lies in the part cut off, and hovering it shows the
// whole text, wrapped, with the same marks.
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
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

    // The cell's whole text with its marks as rich text, or nothing when the cell shows it all.
    QString toolTipFor(const QStyleOptionViewItem& option, const QModelIndex& index) const;

private:
    struct Marked {
        QString shown;
        QList<MatchSpan> spans;
        int laidOutWidth = -1;        // the text width the runs below were measured for
        QList<QPair<int, int>> runs;  // x offset and width of every mark, in pixels; the "…" too
                                      // when a match lies in the part cut off
    };
    const Marked* marked(const QModelIndex& index) const;
    // The option with its rectangle cut at the right edge of the view it is drawn in: what of
    // the cell can be seen, and so where its text is cut.
    static QStyleOptionViewItem inView(const QStyleOptionViewItem& option);
    bool isCut(const QStyleOptionViewItem& option, const QModelIndex& index) const;
    QString fitted(const QModelIndex& index, const QStyleOptionViewItem& opt, int width) const;
    struct Fitted {
        QString text;
        QFont font;
        int width = 0;
        QString fitted;
    };
    void paintMarks(QPainter* painter, const QStyleOptionViewItem& opt, const QRect& textRect,
                    const QString& elided, Marked* m) const;
    mutable QHash<quint64, Fitted> m_fitted;
    MatchHighlighter m_highlighter;
    // Scrolling repaints the same cells frame after frame: their spans are kept, by cell, with
    // the text they were found in. Emptied by every new search and when it grows large.
    mutable QHash<quint64, Marked> m_cache;
};
