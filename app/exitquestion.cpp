#include "exitquestion.h"

#include <QCloseEvent>
#include <QKeyEvent>

ExitQuestion::ExitQuestion(QWidget* parent)
    : QMessageBox(QMessageBox::NoIcon, QStringLiteral("Figyelem:"),
                  QStringLiteral("Biztosan be kívánja fejezni a program használatát ?"),
                  QMessageBox::Yes | QMessageBox::No, parent,
                  Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setDefaultButton(QMessageBox::Yes);
}

bool ExitQuestion::confirm(QWidget* parent) {
    ExitQuestion box(parent);
    return box.exec() == QMessageBox::Yes;
}

void ExitQuestion::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape) return;
    QMessageBox::keyPressEvent(e);
}

void ExitQuestion::closeEvent(QCloseEvent* e) {
    if (!clickedButton()) {
        e->ignore();
        return;
    }
    QMessageBox::closeEvent(e);
}
