#include "tform2.h"

#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScreen>
#include <QVBoxLayout>

namespace {

QFont tahoma(int pixels, bool bold = false, bool italic = false) {
    QFont f(QStringLiteral("Tahoma"));
    f.setPixelSize(pixels);
    f.setBold(bold);
    f.setItalic(italic);
    return f;
}

}  // namespace

TForm2::TForm2(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral(" Találat:"));
    setFont(tahoma(11));
    setFixedSize(410, 347);

    Panel1 = nullptr;
    Panel2 = nullptr;
    Memo1 = nullptr;
}

// Made on first use: the viewer's fonts and text layout would otherwise slow the start.
void TForm2::build() {
    if (Memo1) return;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    Panel1 = new QLabel(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedHeight(41);
    Panel1->setAlignment(Qt::AlignCenter);
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Panel1->setFont(tahoma(15, true, true));
    Panel1->setTextFormat(Qt::PlainText);
    layout->addWidget(Panel1);

    Panel2 = new QFrame(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    auto* inner = new QVBoxLayout(Panel2);
    inner->setContentsMargins(5, 5, 5, 5);
    Memo1 = new QPlainTextEdit(Panel2);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    // Read-only, but the caret stays so keys can reach text below the lower edge.
    Memo1->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
    Memo1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo1->setFont(tahoma(15));
    inner->addWidget(Memo1);
    layout->addWidget(Panel2, 1);
}

void TForm2::showEntry(const QString& term, const QString& meaning) {
    build();
    Panel1->clear();
    Memo1->clear();
    Panel1->setText(term);
    Memo1->appendPlainText(meaning);
    Memo1->moveCursor(QTextCursor::Start);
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
