#pragma once

#include <QObject>

class QKeyEvent;
class QTableView;

// The lexicon grid's mouse and keys beyond what a table view does by itself: a double click
// anywhere on it (cells, titles, the indicator column, the corner, the space below the rows,
// the frozen term column) and Enter on a row ask for the viewer, as long as there is an entry to
// view; Home and End go to the term of the first and the last entry; Ctrl+Tab and
// Ctrl+Shift+Tab leave the grid for the next or previous control (Tab alone moves between
// cells).
class GridInput : public QObject {
    Q_OBJECT
public:
    explicit GridInput(QTableView* grid);

    // Asks for the viewer when the grid lists anything.
    void requestView();

Q_SIGNALS:
    void viewRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool key(QKeyEvent* event);
    void leave(bool forward);
    QTableView* m_grid;
};
