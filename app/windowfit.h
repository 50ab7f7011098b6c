#pragma once

#include <QHash>
#include <QObject>
#include <QRect>
#include <QSize>
#include <QTimer>

class QMainWindow;
class QWidget;

// The main window's size. It opens at the size it was drawn at (or the user's last size, or
// maximised as the user left it), smaller only where the screen is smaller; it can be resized
// and maximised. The controls were placed by hand at the drawn size: the strip and the pages
// follow the window's width, the pages its height (the grid and its meaning column take the
// room), and the search page closes up its blank rows when it is short, so every control stays
// in reach. Size and maximised state are remembered for the user (UserPlace), written when the
// window has come to rest or closes, and only when they changed.
class WindowFit : public QObject {
    Q_OBJECT
public:
    // window's central widget (drawnClient) holds strip and pages at their drawn places;
    // denseSheet is the page whose controls close up. drawnHeight: the window at its drawn size.
    WindowFit(QMainWindow* window, QWidget* strip, QWidget* pages, QWidget* denseSheet,
              int drawnHeight);
    ~WindowFit() override;

    QSize drawnSize() const { return m_drawn; }
    // The size the window takes before it is first shown, fitted to screenArea.
    void placeFirst(const QRect& screenArea);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void follow();
    void closeUpSheet();
    void remember();
    void save();

    QMainWindow* m_window;
    QWidget* m_client;
    QWidget* m_strip;
    QWidget* m_pages;
    QWidget* m_sheet;
    QSize m_drawn;        // the whole window as drawn
    QSize m_drawnClient;  // the central widget as drawn
    QRect m_drawnStrip;
    QRect m_drawnPages;
    QHash<QWidget*, QRect> m_drawnOnSheet;
    int m_sheetLowest = 0;  // the drawn bottom of the search page's lowest control
    int m_sheetBlank = 0;   // the drawn blank rows between (and above) its controls
    bool m_placed = false;
    // What is to be remembered, written once the window has been left alone for a moment.
    QTimer m_rest;
    QSize m_size;
    bool m_maximised = false;
};
