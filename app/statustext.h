#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

namespace StatusText {

// A hint may carry a short and a long part, "short|long"; the status bar shows the long one.
QString longHint(const QString& hint);

// The clock panel: the locale's short date and long time with one blank between; at exactly
// midnight the date stands alone.
QString clock(const QDateTime& now, const QLocale& locale);

}  // namespace StatusText
