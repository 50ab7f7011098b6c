#include "fonts.h"

namespace {

QFont make(const QString& family, int pixels, int style) {
    QFont f(family);
    f.setPixelSize(pixels);
    f.setBold(style & Fonts::Bold);
    f.setItalic(style & Fonts::Italic);
    f.setUnderline(style & Fonts::Underline);
    return f;
}

}  // namespace

QFont Fonts::tahoma(int pixels, int style) {
    return make(QStringLiteral("Tahoma"), pixels, style);
}

QFont Fonts::msSansSerif(int pixels, int style) {
    return make(QStringLiteral("MS Sans Serif"), pixels, style);
}
