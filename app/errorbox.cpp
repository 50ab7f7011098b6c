#include "errorbox.h"

#include <QApplication>
#include <QMessageBox>

namespace ErrorBox {

QString clip(const QString& text) {
    if (text.size() <= kMaxLength) return text;
    qsizetype cut = kMaxLength;
    // Never leave half of a character written as a surrogate pair.
    if (text.at(cut - 1).isHighSurrogate()) --cut;
    return text.left(cut) + QChar(0x2026);
}

QString text(const QString& error) {
    if (!error.isEmpty() && error.back().unicode() > u'.') return clip(error + QLatin1Char('.'));
    return clip(error);
}

namespace {

// The text may come from a server or a file: as rich text a link in it would open past the
// link rule and an image in it would be read from any path while the box is laid out.
void showPlain(QMessageBox& box) {
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

}  // namespace

void show(QWidget* parent, const QString& error) {
    QMessageBox box(QMessageBox::Critical, kTitle, text(error), QMessageBox::Ok,
                    parent ? parent : QApplication::activeWindow());
    showPlain(box);
}

void plain(const QString& message) {
    QMessageBox box(QMessageBox::NoIcon, kTitle, clip(message), QMessageBox::Ok);
    showPlain(box);
}

}  // namespace ErrorBox
