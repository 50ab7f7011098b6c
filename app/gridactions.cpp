#include "gridactions.h"

#include <QAction>
#include <QItemSelectionModel>
#include <QTableView>
#include <algorithm>

#include "entrycopy.h"
#include "gridinput.h"

GridActions::GridActions(QTableView* grid, GridInput* input)
    : QObject(grid),
      m_grid(grid),
      m_copy(new QAction(QStringLiteral("Másolás"), grid)),
      m_view(new QAction(QStringLiteral("Megtekintés"), grid)) {
    m_copy->setObjectName(QStringLiteral("DBGrid1Copy"));
    m_view->setObjectName(QStringLiteral("DBGrid1View"));
    m_copy->setShortcut(QKeySequence::Copy);
    m_copy->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(m_copy, &QAction::triggered, this, &GridActions::copy);
    connect(m_view, &QAction::triggered, input, &GridInput::requestView);
    grid->addAction(m_copy);
    grid->addAction(m_view);
    grid->setContextMenuPolicy(Qt::ActionsContextMenu);
}

void GridActions::copy() {
    const QAbstractItemModel* model = m_grid->model();
    if (!model || model->rowCount() == 0) return;
    QList<int> rows;
    for (const QModelIndex& i : m_grid->selectionModel()->selectedIndexes())
        if (!rows.contains(i.row())) rows << i.row();
    if (rows.isEmpty() && m_grid->currentIndex().isValid()) rows << m_grid->currentIndex().row();
    std::sort(rows.begin(), rows.end());
    QList<EntryCopy::Entry> entries;
    for (int row : rows)
        entries.append(
            {model->index(row, 0).data().toString(), model->index(row, 1).data().toString()});
    EntryCopy::toClipboard(entries);
}
