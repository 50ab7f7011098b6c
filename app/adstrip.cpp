#include "adstrip.h"

#include <QMouseEvent>
#include <QRandomGenerator>

#include "errorbox.h"
#include "fonts.h"
#include "ui_adstrip.h"

AdStrip::AdStrip(QWidget* parent) : QGroupBox(parent), m_ui(std::make_unique<Ui::AdStrip>()) {
    m_ui->setupUi(this);
    setFont(Fonts::msSansSerif(11, Fonts::Bold));
    m_ui->Label13->setFont(Fonts::msSansSerif(11, Fonts::Bold));
    m_ui->Label14->setFont(Fonts::msSansSerif(11));
    m_ui->Label17->setFont(Fonts::msSansSerif(11, Fonts::Underline));
    m_ui->ServerNote->setFont(Fonts::msSansSerif(11));
    QPalette grey = m_ui->ServerNote->palette();
    grey.setColor(QPalette::WindowText, Qt::darkGray);
    m_ui->ServerNote->setPalette(grey);
    for (ClickableLabel* l : {m_ui->Label13, m_ui->Label14, m_ui->Label17})
        connect(l, &ClickableLabel::clicked, this, &AdStrip::lineClicked);
}

AdStrip::~AdStrip() = default;

void AdStrip::showAd(const QString& title, const QString& text, const QString& link) {
    setLines(title, text, link, false);
}

void AdStrip::showHouseAd(const std::array<HouseAd, 8>& ads) {
    const HouseAd& ad = ads[size_t(QRandomGenerator::global()->bounded(int(ads.size())))];
    setLines(ad.title, ad.text, ad.link, true);
}

void AdStrip::setLines(const QString& title, const QString& text, const QString& link, bool house) {
    // A line with the focus would otherwise let Enter open an address that arrived a moment
    // ago; the focus goes where Tab would take it.
    QWidget* focused = focusWidget();
    const bool lineFocused = focused && isAncestorOf(focused) && focused->hasFocus();
    m_ui->Label13->setText(title);
    m_ui->Label14->setText(text);
    m_ui->Label17->setText(link);
    m_house = house;
    if (lineFocused) {
        QWidget* next = m_ui->Label17->nextInFocusChain();
        while (next != m_ui->Label17 &&
               (isAncestorOf(next) || !(next->focusPolicy() & Qt::TabFocus) ||
                !next->isVisibleTo(window()) || !next->isEnabled() || next == window()))
            next = next->nextInFocusChain();
        if (next != m_ui->Label17) next->setFocus(Qt::TabFocusReason);
    }
    Q_EMIT adShown();
}

QString AdStrip::link() const {
    return m_ui->Label17->text();
}

void AdStrip::showServerTrouble(const QString& reason) {
    if (!m_notePlaced) {
        // Right-aligned in the frame, as wide as its text in the font found here. Measured only
        // when first needed: the measuring costs start-up time, and most starts never show it.
        QLabel* note = m_ui->ServerNote;
        const int width = note->fontMetrics().horizontalAdvance(note->text()) + 4;
        const int right = note->geometry().right();
        note->setGeometry(right - width + 1, note->y(), width, note->height());
        m_notePlaced = true;
    }
    // The reason comes from the server: shown as the text it is, never as markup.
    m_ui->ServerNote->setToolTip(QStringLiteral("<p style='white-space:pre-wrap'>%1</p>")
                                     .arg(ErrorBox::clip(reason).toHtmlEscaped()));
    m_ui->ServerNote->setAccessibleDescription(ErrorBox::clip(reason));
    m_ui->ServerNote->show();
}

void AdStrip::clearServerTrouble() {
    m_ui->ServerNote->hide();
    m_ui->ServerNote->setToolTip(QString());
    m_ui->ServerNote->setAccessibleDescription(QString());
}

void AdStrip::placeLinesLast() {
    QWidget* top = window();
    for (QWidget* line :
         {static_cast<QWidget*>(m_ui->Label13), static_cast<QWidget*>(m_ui->Label14),
          static_cast<QWidget*>(m_ui->Label17)}) {
        QWidget* last = top->previousInFocusChain();
        if (last != line) QWidget::setTabOrder(last, line);
    }
}

// The lines take their own clicks; what reaches the frame was outside them.
void AdStrip::mouseReleaseEvent(QMouseEvent* event) {
    const bool click =
        event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    QGroupBox::mouseReleaseEvent(event);
    if (click) Q_EMIT frameClicked();
}
