#include "exitquestion.h"

#include <QCloseEvent>

ExitQuestion::ExitQuestion(QWidget* parent)
    : QMessageBox(QMessageBox::NoIcon, QStringLiteral("Figyelem:"),
                  QStringLiteral("Biztosan be kívánja fejezni a program használatát ?"),
                  QMessageBox::Yes | QMessageBox::No, parent,
                  Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setDefaultButton(QMessageBox::Yes);
    // Escape takes back the wish to leave.
    setEscapeButton(QMessageBox::No);
}

bool ExitQuestion::confirm(QWidget* parent) {
    ExitQuestion box(parent);
    return box.exec() == QMessageBox::Yes;
}

void ExitQuestion::closeEvent(QCloseEvent* e) {
    if (!clickedButton()) {
        e->ignore();
        return;
    }
    QMessageBox::closeEvent(e);
}
