#include "statustext.h"

#include <QRegularExpression>

namespace StatusText {

QString longHint(const QString& hint) {
    const qsizetype bar = hint.indexOf(QLatin1Char('|'));
    return bar < 0 ? hint : hint.mid(bar + 1);
}

QString clock(const QDateTime& now, const QLocale& locale) {
    const QString date = locale.toString(now.date(), QLocale::ShortFormat);
    if (now.time() == QTime(0, 0)) return date;
    // The long time format may name the time zone ("t"); a status-bar clock does without it.
    static const QRegularExpression zone(QStringLiteral("\\s*t+\\s*"));
    QString format = locale.timeFormat(QLocale::LongFormat);
    format.replace(zone, QStringLiteral(" "));
    return date + QLatin1Char(' ') + locale.toString(now.time(), format.trimmed());
}

}  // namespace StatusText
