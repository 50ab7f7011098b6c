#include "tform2.h"

#include <QGuiApplication>
#include <QScreen>

#include "fonts.h"
#include "headingfit.h"
#include "ui_tform2.h"

TForm2::TForm2(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_ui(std::make_unique<Ui::TForm2>()) {
    m_ui->setupUi(this);
    setFont(Fonts::tahoma(11));
    m_ui->Panel1->setFont(headingFont());
    m_ui->Panel1->setWordWrap(true);
    m_ui->Memo1->setFont(Fonts::tahoma(15));
}

TForm2::~TForm2() = default;

QFont TForm2::headingFont() {
    return Fonts::tahoma(15, Fonts::Bold | Fonts::Italic);
}

// The heading's room inside its frame, less a margin for the overhang of italic letters.
QSize TForm2::headingArea() const {
    const int frame = m_ui->Panel1->frameWidth();
    return QSize(maximumWidth() - 2 * frame - 8, m_ui->Panel1->maximumHeight() - 2 * frame);
}

QString TForm2::heading() const {
    return m_ui->Panel1->text();
}

void TForm2::showEntry(const QString& term, const QString& meaning) {
    m_ui->Panel1->clear();
    m_ui->Memo1->clear();
    // A long term wraps to a second line, or takes a smaller font: it is never clipped.
    m_ui->Panel1->setFont(HeadingFit::font(headingFont(), term, headingArea()));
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
