#pragma once

#include <QObject>

class QAction;
class QTableView;
class GridInput;

// What the lexicon grid offers on its context menu and keys besides moving: "Másolás" (Ctrl+C)
// copies the selected entries, or the current one, as whole entries; "Megtekintés" opens the
// current entry in the viewer, as a double click does.
class GridActions : public QObject {
    Q_OBJECT
public:
    GridActions(QTableView* grid, GridInput* input);

    QAction* copyAction() const { return m_copy; }
    QAction* viewAction() const { return m_view; }
    void copy();

private:
    QTableView* m_grid;
    QAction* m_copy;
    QAction* m_view;
};
