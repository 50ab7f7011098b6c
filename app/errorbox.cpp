#include "errorbox.h"

#include <QApplication>
#include <QMessageBox>

namespace ErrorBox {

QString text(const QString& error) {
    if (!error.isEmpty() && error.back().unicode() > u'.') return error + QLatin1Char('.');
    return error;
}

void show(QWidget* parent, const QString& error) {
    QMessageBox box(QMessageBox::Critical, kTitle, text(error), QMessageBox::Ok,
                    parent ? parent : QApplication::activeWindow());
    box.exec();
}

void plain(const QString& message) {
    QMessageBox box(QMessageBox::NoIcon, kTitle, message, QMessageBox::Ok);
    box.exec();
}

}  // namespace ErrorBox
