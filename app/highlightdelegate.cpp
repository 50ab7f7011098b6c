#include "highlightdelegate.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

#include "markedtext.h"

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

QStyleOptionViewItem HighlightDelegate::inView(const QStyleOptionViewItem& option) {
    QStyleOptionViewItem shown = option;
    if (const auto* view = qobject_cast<const QAbstractItemView*>(option.widget)) {
        const int right = view->viewport()->width() - 1;
        if (shown.rect.right() > right && shown.rect.left() < right) shown.rect.setRight(right);
    }
    return shown;
}

bool HighlightDelegate::isCut(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QStyleOptionViewItem opt = inView(option);
    initStyleOption(&opt, index);
    const QWidget* widget = opt.widget;
    const QStyle* style = widget ? widget->style() : QApplication::style();
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    const QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, widget)
                               .adjusted(margin, 0, -margin, 0);
    return opt.fontMetrics.horizontalAdvance(opt.text) > textRect.width();
}

QString HighlightDelegate::toolTipFor(const QStyleOptionViewItem& option,
                                      const QModelIndex& index) const {
    if (!isCut(option, index)) return QString();
    const QString text = index.data(Qt::DisplayRole).toString();
    const Marked* m = marked(index);
    return QStringLiteral("<qt>") + MarkedText::html(text, m ? m->spans : QList<MatchSpan>()) +
           QStringLiteral("</qt>");
}

bool HighlightDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view,
                                  const QStyleOptionViewItem& option, const QModelIndex& index) {
    if (event->type() != QEvent::ToolTip || !index.isValid())
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    const QString tip = toolTipFor(option, index);
    if (tip.isEmpty()) {
        QToolTip::hideText();
        return true;
    }
    QToolTip::showText(event->globalPos(), tip, view->viewport(), option.rect);
    return true;
}

// The text as it fits the cell: whole, or cut with "…". Kept by cell and width, since finding the
// cut lays out the whole text, and a cut text handed to the style is laid out short.
QString HighlightDelegate::fitted(const QModelIndex& index, const QStyleOptionViewItem& opt,
                                  int width) const {
    if (opt.textElideMode != Qt::ElideRight) return opt.text;
    const quint64 key = (quint64(quint32(index.row())) << 8) | quint64(quint8(index.column()));
    auto hit = m_fitted.find(key);
    if (hit != m_fitted.end() && hit->width == width && hit->font == opt.font &&
        hit->text == opt.text)
        return hit->fitted;
    if (m_fitted.size() > 4096) m_fitted.clear();
    // elidedText measures the text once and hands it back whole when it fits.
    Fitted f{opt.text, opt.font, width, opt.fontMetrics.elidedText(opt.text, Qt::ElideRight, width)};
    return m_fitted.insert(key, f)->fitted;
}

void HighlightDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const {
    // Cut where the reader can no longer see it, so the "…" is in sight.
    QStyleOptionViewItem opt = inView(option);
    initStyleOption(&opt, index);
    const QWidget* widget = opt.widget;
    const QStyle* style = widget ? widget->style() : QApplication::style();
    // The text rectangle and margin the style itself lays the text out in, so the marks sit
    // under the very glyphs it draws (left-aligned, one line: the grid does not wrap).
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    const QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, widget)
                               .adjusted(margin, 0, -margin, 0);
    const QString shownText = fitted(index, opt, textRect.width());
    Marked* m = const_cast<Marked*>(marked(index));
    if (m && !m->spans.isEmpty()) paintMarks(painter, opt, textRect, shownText, m);
    opt.text = shownText;
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
}

void HighlightDelegate::paintMarks(QPainter* painter, const QStyleOptionViewItem& opt,
                                   const QRect& textRect, const QString& elided, Marked* m) const {
    const QFontMetrics& fm = opt.fontMetrics;
    const QString& text = opt.text;
    const int top = textRect.top() + (textRect.height() - fm.height()) / 2;
    if (m->laidOutWidth != textRect.width()) {
        // Measured once per cell and width: a scrolled grid repaints the same cells many times.
        m->laidOutWidth = textRect.width();
        m->runs.clear();
        // A text cut short with "…" keeps its marks only on the characters still shown.
        const bool cut = elided != text;
        const qsizetype visible = cut ? elided.size() - 1 : text.size();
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
        // A match in the part cut off marks the "…" that stands for it.
        const MatchSpan& last = m->spans.constLast();
        if (cut && last.start + last.length > visible) {
            const int dots = fm.horizontalAdvance(elided.left(elided.size() - 1));
            m->runs.append({dots, fm.horizontalAdvance(elided.right(1))});
        }
    }

    // Behind the text, under the cell's own painting: a selected cell keeps its selection look.
    painter->save();
    painter->setClipRect(textRect.intersected(opt.rect));
    for (const auto& [x, w] : m->runs)
        painter->fillRect(QRect(textRect.left() + x, top, w, fm.height()), kColour);
    painter->restore();
}
