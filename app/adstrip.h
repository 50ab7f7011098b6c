#pragma once

#include <QGroupBox>
#include <array>
#include <memory>

#include "settings.h"

namespace Ui {
class AdStrip;
}

// The advertisement strip: a frame with three lines (title, text, link). It shows what a
// rotation brought, or one of the house advertisements when the server is out of reach, and
// remembers which of the two it shows: only the program's own notices may ask for an e-mail.
// A click on any line asks for the link to be opened; a click on the frame around them asks
// for the maker's home page.
//
// The strip never takes the keyboard from the user: its lines come last in the window's Tab
// order (placeLinesLast), and a line that has the focus when the advertisement changes passes
// it on, so that Enter never opens an address the user did not see.
class AdStrip : public QGroupBox {
    Q_OBJECT
public:
    explicit AdStrip(QWidget* parent = nullptr);
    ~AdStrip() override;

    // An advertisement from the server.
    void showAd(const QString& title, const QString& text, const QString& link);
    // One of the house advertisements, drawn at random.
    void showHouseAd(const std::array<HouseAd, 8>& ads);
    QString link() const;
    // True while the strip shows one of the program's own notices.
    bool showsHouseAd() const { return m_house; }

    // A quiet line in the strip: the server cannot be used; the technical reason is in its
    // tooltip. It stays until clearServerTrouble.
    void showServerTrouble(const QString& reason);
    void clearServerTrouble();

    // Moves the three lines to the end of their window's Tab order, after everything made so
    // far; again whenever controls are added later.
    void placeLinesLast();

Q_SIGNALS:
    void lineClicked();
    void frameClicked();
    // The lines changed: a rotation's result is on screen.
    void adShown();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void setLines(const QString& title, const QString& text, const QString& link, bool house);

    std::unique_ptr<Ui::AdStrip> m_ui;
    bool m_house = false;
    bool m_notePlaced = false;
};
