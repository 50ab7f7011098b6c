#include "resultline.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

ResultLine::ResultLine(QWidget* parent)
    : QWidget(parent), m_count(new QLabel(this)), m_offer(new QPushButton(this)) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 0);
    m_count->setObjectName(QStringLiteral("ResultCount"));
    m_count->setTextFormat(Qt::PlainText);
    m_offer->setObjectName(QStringLiteral("ForgivingOffer"));
    // Looks like a link, works like a button: focusable, Space and Enter run it.
    m_offer->setFlat(true);
    m_offer->setCursor(Qt::PointingHandCursor);
    m_offer->setFocusPolicy(Qt::StrongFocus);
    m_offer->setAutoDefault(false);
    m_offer->setStyleSheet(
        QStringLiteral("QPushButton { color: #0000ff; text-decoration: underline; border: none;"
                       " padding: 0px 2px; text-align: left; }"
                       "QPushButton:focus { border: 1px dotted #000000; }"));
    m_offer->installEventFilter(this);
    connect(m_offer, &QPushButton::clicked, this, &ResultLine::offerTaken);
    layout->addWidget(m_count);
    layout->addWidget(m_offer);
    layout->addStretch(1);
    showFullList();
}

QString ResultLine::countText(qint64 count) {
    return count == 0 ? QStringLiteral("Nincs találat")
                      : QStringLiteral("Találatok száma: %1").arg(count);
}

QString ResultLine::offerText(qint64 forgivingCount, qint64 count) {
    const QString more = QStringLiteral("ékezet és kis/nagybetű nélkül: %1").arg(forgivingCount);
    return count == 0 ? QStringLiteral("Nincs találat; ") + more : more;
}

void ResultLine::showFullList() {
    m_count->clear();
    m_offer->hide();
    hide();
}

void ResultLine::showSearch(qint64 count, std::optional<qint64> forgivingCount) {
    const bool offer = forgivingCount.value_or(0) > count;
    m_count->setText(countText(count));
    m_count->setVisible(!offer || count > 0);
    m_offer->setText(offer ? offerText(*forgivingCount, count) : QString());
    m_offer->setVisible(offer);
    show();
}

bool ResultLine::offerShown() const {
    return !m_offer->isHidden();
}

bool ResultLine::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_offer && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            m_offer->click();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
