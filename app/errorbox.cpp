#include "errorbox.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QSpacerItem>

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

// Room for a title bar's icon and its three buttons beside the caption.
constexpr int kTitleBarRoom = 160;

// The text may come from a server or a file: as rich text a link in it would open past the
// link rule and an image in it would be read from any path while the box is laid out.
void showPlain(QMessageBox& box) {
    box.setTextFormat(Qt::PlainText);
    // A short message would make a box narrower than its own title bar needs: the window
    // manager then cuts the caption down to a few letters. The title bar's font is larger and
    // bolder than the box's, and its buttons take room too.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
        QFont title = box.font();
        title.setBold(true);
        title.setPointSizeF(title.pointSizeF() * 1.5);
        const int width = QFontMetrics(title).horizontalAdvance(box.windowTitle()) + kTitleBarRoom;
        grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Minimum),
                      grid->rowCount(), 0, 1, grid->columnCount());
    }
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
