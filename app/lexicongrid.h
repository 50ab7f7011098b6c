#pragma once

#include <QTableView>

// The lexicon grid (DBGrid1): a table view whose term column never leaves the reader's sight.
// Moving the current cell (a click, Tab, End, Ctrl+End) scrolls only up and down, never sideways,
// and once the user scrolls sideways the term column stays frozen at the left edge, drawn by a
// second view over the first that shares its model, selection and painter. Sideways the grid
// scrolls by whole columns, each shown from its left edge. The text size follows the zoom.
class LexiconGrid : public QTableView {
    Q_OBJECT
public:
    explicit LexiconGrid(QWidget* parent = nullptr);

    void setModel(QAbstractItemModel* model) override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;

    // The text at percent of its designed size; rows and the term column grow with it.
    void setZoom(int percent);
    int zoom() const { return m_zoom; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void updateGeometries() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void keepColumnAtLeft();
    void placeTermColumn();
    QTableView* makeTermColumn();
    QTableView* m_terms = nullptr;
    int m_zoom = 100;
    // The look as the form set it, the base of every zoom.
    QFont m_baseFont;
    QFont m_baseTitleFont;
    int m_baseTermWidth = 0;
};
