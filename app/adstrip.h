#pragma once

#include <QGroupBox>
#include <array>
#include <memory>

#include "settings.h"

namespace Ui {
class AdStrip;
}

// The advertisement strip: a frame with three lines (title, text, link). It shows what a
// rotation brought, or one of the house advertisements when the server is out of reach.
// A click on any line asks for the link to be opened; a click on the frame around them asks
// for the maker's home page.
class AdStrip : public QGroupBox {
    Q_OBJECT
public:
    explicit AdStrip(QWidget* parent = nullptr);
    ~AdStrip() override;

    void showAd(const QString& title, const QString& text, const QString& link);
    // One of the house advertisements, drawn at random.
    void showHouseAd(const std::array<HouseAd, 8>& ads);
    QString link() const;

Q_SIGNALS:
    void lineClicked();
    void frameClicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::unique_ptr<Ui::AdStrip> m_ui;
};
