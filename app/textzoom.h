#pragma once

#include <QObject>
#include <array>

class QWidget;

// The reading text's size, in steps from 80 % to 250 % of the designed size: Ctrl+plus (or
// Ctrl+=) and Ctrl+minus change it, Ctrl+0 resets it, and so does the wheel with Ctrl held over
// the text. Remembered for the user (UserPlace). The windows apply it through changed().
class TextZoom : public QObject {
    Q_OBJECT
public:
    static constexpr std::array<int, 10> kSteps{80, 90, 100, 110, 125, 150, 175, 200, 225, 250};

    explicit TextZoom(QObject* parent = nullptr);

    int percent() const { return m_percent; }
    void setPercent(int percent);
    void zoomIn();
    void zoomOut();
    void reset();

    // The keys in window (and its children), the Ctrl+wheel over each of wheelAreas.
    void attach(QWidget* window, const QList<QWidget*>& wheelAreas);

Q_SIGNALS:
    void changed(int percent);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void step(int by);
    int m_percent = 100;
};
