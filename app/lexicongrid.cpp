#include "lexicongrid.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QScrollBar>

namespace {

QFont scaled(const QFont& base, int percent) {
    QFont f = base;
    if (base.pixelSize() > 0)
        f.setPixelSize(qMax(1, (base.pixelSize() * percent + 50) / 100));
    else
        f.setPointSizeF(base.pointSizeF() * percent / 100.0);
    return f;
}

}  // namespace

LexiconGrid::LexiconGrid(QWidget* parent) : QTableView(parent) {
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, &LexiconGrid::placeTermColumn);
}

// Made when the grid is first scrolled sideways: most readers never do, and a second view over
// thousands of rows is not free at start-up.
QTableView* LexiconGrid::makeTermColumn() {
    auto* terms = new QTableView(this);
    terms->setObjectName(QStringLiteral("DBGrid1Terms"));
    terms->setFocusPolicy(Qt::NoFocus);
    terms->verticalHeader()->hide();
    terms->setFrameStyle(QFrame::NoFrame);
    terms->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    terms->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    terms->setEditTriggers(NoEditTriggers);
    terms->horizontalHeader()->setSectionsClickable(false);
    terms->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    terms->viewport()->installEventFilter(this);
    terms->setModel(model());
    terms->setSelectionModel(selectionModel());
    viewport()->stackUnder(terms);
    // One vertical position for both.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, terms->verticalScrollBar(),
            &QScrollBar::setValue);
    connect(terms->verticalScrollBar(), &QScrollBar::valueChanged, verticalScrollBar(),
            &QScrollBar::setValue);
    return terms;
}

void LexiconGrid::setModel(QAbstractItemModel* model) {
    QTableView::setModel(model);
    if (m_terms) {
        m_terms->setModel(model);
        m_terms->setSelectionModel(selectionModel());
    }
    placeTermColumn();
}

// Sideways stays where the user put it: the current cell's row is brought into view, and its
// column is either in view already or, the term, drawn frozen at the left edge.
void LexiconGrid::scrollTo(const QModelIndex& index, ScrollHint hint) {
    const int sideways = horizontalScrollBar()->value();
    QTableView::scrollTo(index, hint);
    horizontalScrollBar()->setValue(sideways);
}

void LexiconGrid::paintEvent(QPaintEvent* event) {
    keepColumnAtLeft();
    QTableView::paintEvent(event);
}

void LexiconGrid::resizeEvent(QResizeEvent* event) {
    QTableView::resizeEvent(event);
    placeTermColumn();
}

void LexiconGrid::updateGeometries() {
    QTableView::updateGeometries();
    placeTermColumn();
}

// The view scrolls by whole columns, but at the scroll bar's last step it aligns the right
// edge of the last column with its own: for a meaning column thousands of pixels wide that
// shows the blank far end of every row, titles included. The column the scroll bar is on is
// shown from its left edge instead, before anything is drawn.
void LexiconGrid::keepColumnAtLeft() {
    if (horizontalScrollMode() != ScrollPerItem) return;
    QHeaderView* titles = horizontalHeader();
    const int column = titles->logicalIndex(horizontalScrollBar()->value());
    if (column < 0) return;
    const int left = titles->sectionPosition(column);
    if (titles->offset() != left) titles->setOffset(left);
}

void LexiconGrid::placeTermColumn() {
    if (!model()) return;
    const bool sideways = horizontalScrollBar()->value() != 0;
    if (!sideways) {
        if (m_terms) m_terms->hide();
        return;
    }
    if (!m_terms) m_terms = makeTermColumn();
    for (int c = 1; c < model()->columnCount(); ++c) m_terms->setColumnHidden(c, true);
    if (m_terms->itemDelegate() != itemDelegate()) m_terms->setItemDelegate(itemDelegate());
    m_terms->setFont(font());
    m_terms->setPalette(palette());
    m_terms->setShowGrid(showGrid());
    m_terms->setWordWrap(wordWrap());
    m_terms->setSelectionBehavior(selectionBehavior());
    m_terms->setSelectionMode(selectionMode());
    QHeaderView* titles = m_terms->horizontalHeader();
    titles->setFont(horizontalHeader()->font());
    titles->setDefaultAlignment(horizontalHeader()->defaultAlignment());
    titles->setFixedHeight(horizontalHeader()->height());
    m_terms->verticalHeader()->setDefaultSectionSize(verticalHeader()->defaultSectionSize());
    const int width = columnWidth(0);
    m_terms->setColumnWidth(0, width);
    m_terms->setGeometry(frameWidth() + verticalHeader()->width(), frameWidth(), width + 1,
                         viewport()->height() + horizontalHeader()->height());
    m_terms->verticalScrollBar()->setValue(verticalScrollBar()->value());
    m_terms->show();
}

// A click on the frozen column is a click on the grid: the keys stay with the grid, and a double
// click or the wheel (zoom included) does there what it does over the grid.
bool LexiconGrid::eventFilter(QObject* watched, QEvent* event) {
    if (m_terms && watched == m_terms->viewport()) {
        switch (event->type()) {
            case QEvent::MouseButtonPress:
                setFocus(Qt::MouseFocusReason);
                break;
            case QEvent::MouseButtonDblClick:
            case QEvent::Wheel:
                QCoreApplication::sendEvent(viewport(), event);
                return true;
            default:
                break;
        }
    }
    return QTableView::eventFilter(watched, event);
}

void LexiconGrid::setZoom(int percent) {
    if (m_baseTermWidth == 0) {
        m_baseFont = font();
        m_baseTitleFont = horizontalHeader()->font();
        m_baseTermWidth = columnWidth(0);
    }
    if (percent == m_zoom) return;
    m_zoom = percent;
    const QFont text = scaled(m_baseFont, percent);
    setFont(text);
    horizontalHeader()->setFont(scaled(m_baseTitleFont, percent));
    const QFontMetrics metrics(text);
    verticalHeader()->setDefaultSectionSize(metrics.height() + 5);
    setColumnWidth(0, (m_baseTermWidth * percent + 50) / 100);
    // As wide as 650 digits, as the form lays it out.
    if (model() && model()->columnCount() > 1)
        setColumnWidth(1, metrics.horizontalAdvance(QLatin1Char('0')) * 650 + 4);
    placeTermColumn();
}
