#pragma once

#include <QList>
#include <QPair>
#include <QString>

class QMimeData;

// Entries as they go to the clipboard: one "term — meaning" line each as plain text, and as
// HTML with the term in bold, for pasting into a letter or a document.
class EntryCopy {
public:
    using Entry = QPair<QString, QString>;  // term, meaning
    static QString plainText(const QList<Entry>& entries);
    static QString html(const QList<Entry>& entries);
    static QMimeData* mimeData(const QList<Entry>& entries);
    static void toClipboard(const QList<Entry>& entries);
};
