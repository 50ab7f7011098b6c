#pragma once

#include <QLabel>

// A label that reports a left click (press and release inside it). It is also a link for the
// keyboard and for screen readers: Tab reaches it (a mouse click does not take the focus, so
// the mouse works as it always has), the focus is drawn around its text, Enter or Space
// activates it, and it shows as a link with a "Press" action over the accessibility bus.
class ClickableLabel : public QLabel {
    Q_OBJECT
public:
    explicit ClickableLabel(QWidget* parent = nullptr, Qt::WindowFlags f = Qt::WindowFlags());
    explicit ClickableLabel(const QString& text, QWidget* parent = nullptr,
                            Qt::WindowFlags f = Qt::WindowFlags());

    // What a click does, for the keyboard and the accessibility action.
    void activate();

Q_SIGNALS:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void init();

    bool m_pressed = false;
};
