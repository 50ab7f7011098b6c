#pragma once

#include <QFont>
#include <QSize>
#include <QString>

// The viewer's heading shows the whole term however long it is: on one line if it fits, else
// wrapped at word boundaries, and if two lines are not enough in a smaller font, never clipped.
namespace HeadingFit {

constexpr int kSmallestPixels = 7;

// The largest font, from base down to kSmallestPixels, in which text wrapped at word
// boundaries fits area.
QFont font(const QFont& base, const QString& text, const QSize& area);

// True when text, wrapped in font, fits area.
bool fits(const QFont& font, const QString& text, const QSize& area);

}  // namespace HeadingFit
