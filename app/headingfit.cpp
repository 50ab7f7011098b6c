#include "headingfit.h"

#include <QFontMetrics>

namespace HeadingFit {

bool fits(const QFont& font, const QString& text, const QSize& area) {
    const QFontMetrics m(font);
    const QRect used =
        m.boundingRect(QRect(QPoint(0, 0), area), Qt::AlignCenter | Qt::TextWordWrap, text);
    return used.width() <= area.width() && used.height() <= area.height();
}

QFont font(const QFont& base, const QString& text, const QSize& area) {
    QFont f = base;
    for (int px = base.pixelSize(); px > kSmallestPixels && !fits(f, text, area); --px)
        f.setPixelSize(px - 1);
    return f;
}

}  // namespace HeadingFit
