#include "gridkeys.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTableView>

GridKeys::GridKeys(QTableView* grid) : QObject(grid), m_grid(grid) {
    // A header's mouse events arrive at its viewport, not at the header itself.
    QList<QWidget*> watched{grid, grid->viewport(), grid->horizontalHeader()->viewport(),
                            grid->verticalHeader()->viewport()};
    if (auto* corner = grid->findChild<QAbstractButton*>()) watched << corner;
    for (QWidget* w : watched) w->installEventFilter(this);
}

bool GridKeys::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() == QEvent::MouseButtonDblClick &&
        static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) {
        emit viewRequested();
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
            emit viewRequested();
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
