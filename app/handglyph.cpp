#include "handglyph.h"

#include <QPixmap>
#include <QTransform>

namespace HandGlyph {

QIcon pointingLeft() {
    return QIcon(QPixmap(QStringLiteral(":/icons/hand-left.xpm")));
}

QIcon pointingUp() {
    const QPixmap left(QStringLiteral(":/icons/hand-left.xpm"));
    return QIcon(left.transformed(QTransform().rotate(90)));
}

}  // namespace HandGlyph
