#pragma once

#include <QObject>

class QKeyEvent;
class QTableView;

// The lexicon grid's mouse and keys beyond what a table view does by itself: a double click
// anywhere on it (cells, titles, the indicator column, the corner, the space below the rows)
// and Enter on a row ask for the viewer; Home and End go to the first and last entry; Ctrl+Tab
// and Ctrl+Shift+Tab leave the grid for the next or previous control (Tab alone moves between
// cells). It also keeps the column the grid is scrolled to shown from its left edge.
class GridKeys : public QObject {
    Q_OBJECT
public:
    explicit GridKeys(QTableView* grid);

Q_SIGNALS:
    void viewRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool key(QKeyEvent* event);
    void leave(bool forward);
    void keepColumnAtLeft();
    QTableView* m_grid;
};
