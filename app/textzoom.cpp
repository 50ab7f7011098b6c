#include "textzoom.h"

#include <QShortcut>
#include <QWheelEvent>
#include <QWidget>
#include <algorithm>

#include "userplace.h"

namespace {
const QString kKey = QStringLiteral("reading/zoom");
}

TextZoom::TextZoom(QObject* parent) : QObject(parent) {
    const int saved = UserPlace::open()->value(kKey, 100).toInt();
    // A hand-edited or foreign value falls back to the designed size.
    if (std::find(kSteps.begin(), kSteps.end(), saved) != kSteps.end()) m_percent = saved;
}

void TextZoom::setPercent(int percent) {
    percent = std::clamp(percent, kSteps.front(), kSteps.back());
    if (percent == m_percent) return;
    m_percent = percent;
    UserPlace::open()->setValue(kKey, percent);
    Q_EMIT changed(percent);
}

void TextZoom::step(int by) {
    auto at = std::lower_bound(kSteps.begin(), kSteps.end(), m_percent);
    int i = int(at - kSteps.begin());
    if (at == kSteps.end() || *at != m_percent) i -= by > 0 ? 1 : 0;
    setPercent(kSteps[size_t(std::clamp(i + by, 0, int(kSteps.size()) - 1))]);
}

void TextZoom::zoomIn() {
    step(1);
}
void TextZoom::zoomOut() {
    step(-1);
}
void TextZoom::reset() {
    setPercent(100);
}

void TextZoom::attach(QWidget* window, const QList<QWidget*>& wheelAreas) {
    const std::pair<QKeyCombination, void (TextZoom::*)()> keys[] = {
        {Qt::CTRL | Qt::Key_Plus, &TextZoom::zoomIn},
        {Qt::CTRL | Qt::Key_Equal, &TextZoom::zoomIn},
        {Qt::CTRL | Qt::Key_Minus, &TextZoom::zoomOut},
        {Qt::CTRL | Qt::Key_0, &TextZoom::reset},
    };
    for (const auto& [combination, slot] : keys) {
        auto* key = new QShortcut(QKeySequence(combination), window);
        connect(key, &QShortcut::activated, this, slot);
    }
    for (QWidget* area : wheelAreas) area->installEventFilter(this);
}

bool TextZoom::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Wheel) {
        auto* wheel = static_cast<QWheelEvent*>(event);
        if (wheel->modifiers() & Qt::ControlModifier) {
            const int dy = wheel->angleDelta().y();
            if (dy > 0) zoomIn();
            if (dy < 0) zoomOut();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
