#include "highlightdelegate.h"

#include <QApplication>
#include <QPainter>

const QColor HighlightDelegate::kColour(255, 255, 0);

HighlightDelegate::HighlightDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

void HighlightDelegate::setHighlighter(const MatchHighlighter& highlighter) {
    m_highlighter = highlighter;
    m_cache.clear();
}

const HighlightDelegate::Marked* HighlightDelegate::marked(const QModelIndex& index) const {
    if (m_highlighter.isEmpty()) return nullptr;
    const QString shown = index.data(Qt::DisplayRole).toString();
    const quint64 key = (quint64(quint32(index.row())) << 8) | quint64(quint8(index.column()));
    auto hit = m_cache.find(key);
    if (hit != m_cache.end() && hit->shown == shown) return &*hit;
    if (m_cache.size() > 4096) m_cache.clear();
    Marked m;
    m.shown = shown;
    m.spans = m_highlighter.spans(shown);
    return &*m_cache.insert(key, m);
}

QList<MatchSpan> HighlightDelegate::spansFor(const QModelIndex& index) const {
    const Marked* m = marked(index);
    return m ? m->spans : QList<MatchSpan>();
}

void HighlightDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const {
    Marked* m = const_cast<Marked*>(marked(index));
    if (!m || m->spans.isEmpty()) return QStyledItemDelegate::paint(painter, option, index);

    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QWidget* widget = opt.widget;
    const QStyle* style = widget ? widget->style() : QApplication::style();
    // The text rectangle and margin the style itself lays the text out in, so the marks sit
    // under the very glyphs it draws (left-aligned, one line: the grid does not wrap).
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    const QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, widget)
                               .adjusted(margin, 0, -margin, 0);
    const QFontMetrics& fm = opt.fontMetrics;
    const QString& text = opt.text;
    const int top = textRect.top() + (textRect.height() - fm.height()) / 2;
    if (m->laidOutWidth != textRect.width()) {
        // Measured once per cell and width: a scrolled grid repaints the same cells many times.
        m->laidOutWidth = textRect.width();
        m->runs.clear();
        // A text cut short with "…" keeps its marks only on the characters still shown.
        qsizetype visible = text.size();
        if (opt.textElideMode == Qt::ElideRight && fm.horizontalAdvance(text) > textRect.width())
            visible = fm.elidedText(text, Qt::ElideRight, textRect.width()).size() - 1;
        int x = 0;
        int at = 0;
        for (const MatchSpan& s : m->spans) {
            if (x > textRect.width() || s.start >= visible) break;
            x += fm.horizontalAdvance(text.mid(at, s.start - at));
            const int w = fm.horizontalAdvance(
                text.mid(s.start, qMin<qsizetype>(s.length, visible - s.start)));
            m->runs.append({x, w});
            x += w;
            at = s.start + s.length;
        }
    }

    // Behind the text, under the cell's own painting: a selected cell keeps its selection look.
    painter->save();
    painter->setClipRect(textRect.intersected(opt.rect));
    for (const auto& [x, w] : m->runs)
        painter->fillRect(QRect(textRect.left() + x, top, w, fm.height()), kColour);
    painter->restore();
    QStyledItemDelegate::paint(painter, option, index);
}
