#include "gridkeys.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTableView>

GridKeys::GridKeys(QTableView* grid) : QObject(grid), m_grid(grid) {
    // A header's mouse events arrive at its viewport, not at the header itself.
    QList<QWidget*> watched{grid, grid->viewport(), grid->horizontalHeader()->viewport(),
                            grid->verticalHeader()->viewport()};
    if (auto* corner = grid->findChild<QAbstractButton*>()) watched << corner;
    for (QWidget* w : watched) w->installEventFilter(this);
}

bool GridKeys::eventFilter(QObject* watched, QEvent* e) {
    if (watched == m_grid->viewport() && e->type() == QEvent::Paint) keepColumnAtLeft();
    if (e->type() == QEvent::MouseButtonDblClick &&
        static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) {
        Q_EMIT viewRequested();
        return true;
    }
    if (watched == m_grid && e->type() == QEvent::KeyPress) return key(static_cast<QKeyEvent*>(e));
    return false;
}

bool GridKeys::key(QKeyEvent* e) {
    const Qt::KeyboardModifiers mods = e->modifiers() & ~Qt::KeypadModifier;
    switch (e->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (mods != Qt::NoModifier) return false;
            Q_EMIT viewRequested();
            return true;
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            if (!(mods & Qt::ControlModifier)) return false;
            leave(e->key() == Qt::Key_Tab && !(mods & Qt::ShiftModifier));
            return true;
        case Qt::Key_Home:
        case Qt::Key_End: {
            if (mods != Qt::NoModifier) return false;
            // Ctrl+Home / Ctrl+End as well: the entries, not the two columns, are what is long.
            QKeyEvent withCtrl(QEvent::KeyPress, e->key(), Qt::ControlModifier);
            QCoreApplication::sendEvent(m_grid, &withCtrl);
            return true;
        }
        default:
            return false;
    }
}

// The view scrolls by whole columns, but at the scroll bar's last step it aligns the right
// edge of the last column with its own: for a meaning column thousands of pixels wide that
// shows the blank far end of every row, titles included. The column the scroll bar is on is
// shown from its left edge instead, before anything is drawn.
void GridKeys::keepColumnAtLeft() {
    if (m_grid->horizontalScrollMode() != QAbstractItemView::ScrollPerItem) return;
    QHeaderView* titles = m_grid->horizontalHeader();
    const int column = titles->logicalIndex(m_grid->horizontalScrollBar()->value());
    if (column < 0) return;
    const int left = titles->sectionPosition(column);
    if (titles->offset() != left) titles->setOffset(left);
}

// The next control along the tab order that can take the focus, outside the grid.
void GridKeys::leave(bool forward) {
    QWidget* w = m_grid;
    for (;;) {
        w = forward ? w->nextInFocusChain() : w->previousInFocusChain();
        if (!w || w == m_grid) return;
        if (m_grid->isAncestorOf(w) || !w->isVisible() || !w->isEnabled() ||
            !(w->focusPolicy() & Qt::TabFocus) || w->window() != m_grid->window())
            continue;
        w->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        return;
    }
}
