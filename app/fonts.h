#pragma once

#include <QFont>

// The window's classic fonts, sized in pixels as the layout was drawn for them. Every style
// attribute is set, so a font never picks up its parent's bold or underline. Where the family
// is missing, main() names the stand-ins.
namespace Fonts {

enum Style { Plain = 0, Bold = 1, Italic = 2, Underline = 4 };

QFont tahoma(int pixels, int style = Plain);
QFont msSansSerif(int pixels, int style = Plain);

}  // namespace Fonts
