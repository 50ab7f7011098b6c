#include "adstrip.h"

#include <QMouseEvent>
#include <QRandomGenerator>

#include "fonts.h"
#include "ui_adstrip.h"

AdStrip::AdStrip(QWidget* parent) : QGroupBox(parent), m_ui(std::make_unique<Ui::AdStrip>()) {
    m_ui->setupUi(this);
    setFont(Fonts::msSansSerif(11, Fonts::Bold));
    m_ui->Label13->setFont(Fonts::msSansSerif(11, Fonts::Bold));
    m_ui->Label14->setFont(Fonts::msSansSerif(11));
    m_ui->Label17->setFont(Fonts::msSansSerif(11, Fonts::Underline));
    for (ClickableLabel* l : {m_ui->Label13, m_ui->Label14, m_ui->Label17})
        connect(l, &ClickableLabel::clicked, this, &AdStrip::lineClicked);
}

AdStrip::~AdStrip() = default;

void AdStrip::showAd(const QString& title, const QString& text, const QString& link) {
    m_ui->Label13->setText(title);
    m_ui->Label14->setText(text);
    m_ui->Label17->setText(link);
}

void AdStrip::showHouseAd(const std::array<HouseAd, 8>& ads) {
    const HouseAd& ad = ads[size_t(QRandomGenerator::global()->bounded(int(ads.size())))];
    showAd(ad.title, ad.text, ad.link);
}

QString AdStrip::link() const {
    return m_ui->Label17->text();
}

// The lines take their own clicks; what reaches the frame was outside them.
void AdStrip::mouseReleaseEvent(QMouseEvent* event) {
    const bool click =
        event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    QGroupBox::mouseReleaseEvent(event);
    if (click) Q_EMIT frameClicked();
}
