#pragma once

#include <QIcon>

// The buttons' glyphs: a yellow hand pointing left (search) or up (reset).
namespace HandGlyph {
QIcon pointingLeft();
QIcon pointingUp();
}  // namespace HandGlyph
