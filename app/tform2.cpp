#include "tform2.h"

#include <QGuiApplication>
#include <QScreen>

#include "fonts.h"
#include "ui_tform2.h"

TForm2::TForm2(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_ui(std::make_unique<Ui::TForm2>()) {
    m_ui->setupUi(this);
    setFont(Fonts::tahoma(11));
    m_ui->Panel1->setFont(Fonts::tahoma(15, Fonts::Bold | Fonts::Italic));
    m_ui->Memo1->setFont(Fonts::tahoma(15));
}

TForm2::~TForm2() = default;

void TForm2::showEntry(const QString& term, const QString& meaning) {
    m_ui->Panel1->clear();
    m_ui->Memo1->clear();
    m_ui->Panel1->setText(term);
    m_ui->Memo1->appendPlainText(meaning);
    m_ui->Memo1->moveCursor(QTextCursor::Start);
    exec();
}

void TForm2::showEvent(QShowEvent* event) {
    if (!m_placed) {
        // First time centred on the screen, afterwards wherever the user left it.
        const QScreen* screen =
            parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
        const QRect area = screen->availableGeometry();
        m_lastPos = area.center() - QPoint(width() / 2, height() / 2);
        m_placed = true;
    }
    move(m_lastPos);
    QDialog::showEvent(event);
}

void TForm2::hideEvent(QHideEvent* event) {
    m_lastPos = pos();
    QDialog::hideEvent(event);
}
