#include "entrycopy.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace {
const QString kDash = QStringLiteral(" \u2014 ");
}

QString EntryCopy::plainText(const QList<Entry>& entries) {
    QStringList lines;
    for (const Entry& e : entries) lines << e.first + kDash + e.second;
    return lines.join(QLatin1Char('\n'));
}

QString EntryCopy::html(const QList<Entry>& entries) {
    QStringList lines;
    for (const Entry& e : entries)
        lines << QStringLiteral("<b>") + e.first.toHtmlEscaped() + QStringLiteral("</b>") + kDash +
                     e.second.toHtmlEscaped();
    return QStringLiteral("<html><body>") + lines.join(QStringLiteral("<br>\n")) +
           QStringLiteral("</body></html>");
}

QMimeData* EntryCopy::mimeData(const QList<Entry>& entries) {
    auto* data = new QMimeData;
    data->setText(plainText(entries));
    data->setHtml(html(entries));
    return data;
}

void EntryCopy::toClipboard(const QList<Entry>& entries) {
    if (entries.isEmpty()) return;
    QGuiApplication::clipboard()->setMimeData(mimeData(entries));
}
