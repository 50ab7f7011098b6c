#include "gridinput.h"

#include <QAbstractButton>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTableView>

GridInput::GridInput(QTableView* grid) : QObject(grid), m_grid(grid) {
    // A header's mouse events arrive at its viewport, not at the header itself. A view laid over
    // the grid (the frozen term column) hands its double clicks to the grid's viewport.
    QList<QWidget*> watched{grid, grid->viewport(), grid->horizontalHeader()->viewport(),
                            grid->verticalHeader()->viewport()};
    if (auto* corner = grid->findChild<QAbstractButton*>()) watched << corner;
    for (QWidget* w : watched) w->installEventFilter(this);
}

void GridInput::requestView() {
    // After "Nincs találat" there is nothing to view: no empty viewer.
    if (m_grid->model() && m_grid->model()->rowCount() > 0) Q_EMIT viewRequested();
}

bool GridInput::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() == QEvent::MouseButtonDblClick &&
        static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) {
        requestView();
        return true;
    }
    if (watched == m_grid && e->type() == QEvent::KeyPress) return key(static_cast<QKeyEvent*>(e));
    return false;
}

bool GridInput::key(QKeyEvent* e) {
    const Qt::KeyboardModifiers mods = e->modifiers() & ~Qt::KeypadModifier;
    switch (e->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (mods != Qt::NoModifier) return false;
            requestView();
            return true;
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            if (!(mods & Qt::ControlModifier)) return false;
            leave(e->key() == Qt::Key_Tab && !(mods & Qt::ShiftModifier));
            return true;
        case Qt::Key_Home:
        case Qt::Key_End: {
            if (mods != Qt::NoModifier && mods != Qt::ControlModifier) return false;
            // With or without Ctrl: the entries, not the two columns, are what is long. The
            // term, as on Home, so the reader lands where the entry is named.
            const int rows = m_grid->model() ? m_grid->model()->rowCount() : 0;
            if (rows == 0) return true;
            const int row = e->key() == Qt::Key_Home ? 0 : rows - 1;
            m_grid->setCurrentIndex(m_grid->model()->index(row, 0));
            return true;
        }
        default:
            return false;
    }
}

// The next control along the tab order that can take the focus, outside the grid.
void GridInput::leave(bool forward) {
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
