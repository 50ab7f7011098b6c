#include "windowfit.h"

#include <QEvent>
#include <QMainWindow>
#include <QTabBar>
#include <QTabWidget>
#include <QWindowStateChangeEvent>
#include <algorithm>

#include "userplace.h"

namespace {

const QString kSize = QStringLiteral("window/size");
const QString kMaximised = QStringLiteral("window/maximised");
// Room for the window manager's frame and title, not known before the first show.
constexpr int kFrameAllowance = 40;
// The search page's blank rows never close up further than this share of their drawn height.
constexpr double kDensest = 0.2;
// Room kept under the search page's lowest control.
constexpr int kSheetMargin = 8;
// A drag resizes the window many times a second; the file is written once it has come to rest.
constexpr int kRestMs = 1000;

// The controls of a page from top to bottom.
QList<QWidget*> drawnOrder(const QHash<QWidget*, QRect>& drawn) {
    QList<QWidget*> order = drawn.keys();
    std::sort(order.begin(), order.end(),
              [&drawn](QWidget* a, QWidget* b) { return drawn[a].y() < drawn[b].y(); });
    return order;
}
QList<QRect> drawnRows(const QHash<QWidget*, QRect>& drawn) {
    QList<QRect> rows;
    for (QWidget* w : drawnOrder(drawn)) rows << drawn[w];
    return rows;
}

}  // namespace

WindowFit::WindowFit(QMainWindow* window, QWidget* strip, QWidget* pages, QWidget* denseSheet,
                     int drawnHeight)
    : QObject(window),
      m_window(window),
      m_client(window->centralWidget()),
      m_strip(strip),
      m_pages(pages),
      m_sheet(denseSheet),
      m_drawn(m_client->width(), drawnHeight),
      m_drawnClient(m_client->size()),
      m_drawnStrip(strip->geometry()),
      m_drawnPages(pages->geometry()) {
    for (QWidget* w : m_sheet->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        m_drawnOnSheet.insert(w, w->geometry());
    // The blank rows of the search page are what can give: at the least a fifth of them stay.
    int blank = 0;
    for (const QRect& r : drawnRows(m_drawnOnSheet)) {
        if (r.y() > m_sheetLowest) blank += r.y() - m_sheetLowest;
        m_sheetLowest = std::max(m_sheetLowest, r.bottom() + 1);
    }
    m_sheetBlank = blank;
    const auto* tabs = qobject_cast<QTabWidget*>(pages);
    const int sheetRoom =
        m_drawnPages.height() - (tabs ? tabs->tabBar()->sizeHint().height() : 0) - 4;
    const int sheetLeast = m_sheetLowest - int(blank * (1 - kDensest)) + kSheetMargin;
    m_client->setMinimumSize(m_drawnClient.width(),
                             m_drawnClient.height() - std::max(0, sheetRoom - sheetLeast));
    m_client->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    m_window->setMinimumSize(0, 0);
    m_window->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    m_window->setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    m_window->resize(m_drawn);
    m_client->installEventFilter(this);
    m_sheet->installEventFilter(this);
    m_window->installEventFilter(this);
    m_rest.setSingleShot(true);
    m_rest.setInterval(kRestMs);
    connect(&m_rest, &QTimer::timeout, this, &WindowFit::save);
}

// Whatever is still waiting to be written is written when the window goes.
WindowFit::~WindowFit() {
    if (m_rest.isActive()) save();
}

void WindowFit::placeFirst(const QRect& screenArea) {
    if (m_placed) return;
    m_placed = true;
    const auto place = UserPlace::open();
    QSize size = place->value(kSize, m_drawn).toSize();
    if (!size.isValid()) size = m_drawn;
    const QSize room = screenArea.size() - QSize(0, kFrameAllowance);
    size = size.boundedTo(room).expandedTo(m_window->minimumSizeHint().boundedTo(room));
    m_window->resize(size);
    if (place->value(kMaximised, false).toBool())
        m_window->setWindowState(m_window->windowState() | Qt::WindowMaximized);
}

bool WindowFit::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_client && event->type() == QEvent::Resize) follow();
    if (watched == m_sheet && event->type() == QEvent::Resize) closeUpSheet();
    if (watched == m_window && m_placed &&
        (event->type() == QEvent::Resize || event->type() == QEvent::WindowStateChange))
        remember();
    if (watched == m_window && event->type() == QEvent::Close && m_rest.isActive()) save();
    return QObject::eventFilter(watched, event);
}

void WindowFit::follow() {
    const QSize grown = m_client->size() - m_drawnClient;
    m_strip->setGeometry(m_drawnStrip.adjusted(0, 0, grown.width(), 0));
    m_pages->setGeometry(m_drawnPages.adjusted(0, 0, grown.width(), grown.height()));
}

// Short of its drawn height, the search page takes its blank rows in proportion: the controls
// keep their sizes and order, nothing overlaps, and the lowest stays above the page's edge.
void WindowFit::closeUpSheet() {
    const int lack = m_sheetLowest + kSheetMargin - m_sheet->height();
    const double keep = lack <= 0 || m_sheetBlank == 0
                            ? 1.0
                            : std::max(kDensest, 1.0 - double(lack) / m_sheetBlank);
    int shift = 0;
    int bottom = 0;
    for (QWidget* w : drawnOrder(m_drawnOnSheet)) {
        const QRect r = m_drawnOnSheet[w];
        if (r.y() > bottom) {
            const int gap = r.y() - bottom;
            shift += gap - int(gap * keep);
        }
        w->move(r.x(), r.y() - shift);
        bottom = std::max(bottom, r.bottom() + 1);
    }
}

void WindowFit::remember() {
    m_maximised = m_window->isMaximized();
    if (!m_maximised && !m_window->isMinimized() && !m_window->isFullScreen())
        m_size = m_window->size();
    m_rest.start();
}

// Only what differs from what the next start would read is written: a start at the size last
// used (or, the first time, at the drawn size) writes nothing.
void WindowFit::save() {
    m_rest.stop();
    const auto place = UserPlace::open();
    if (place->value(kMaximised, false).toBool() != m_maximised)
        place->setValue(kMaximised, m_maximised);
    if (m_size.isValid() && place->value(kSize, m_drawn).toSize() != m_size)
        place->setValue(kSize, m_size);
}
