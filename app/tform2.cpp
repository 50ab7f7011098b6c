#include "tform2.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>

#include "entrycopy.h"
#include "fonts.h"
#include "headingfit.h"
#include "highlightdelegate.h"
#include "markedtext.h"
#include "textzoom.h"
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
    m_ui->Memo1->installEventFilter(this);
}

void TForm2::followZoom(TextZoom* zoom) {
    auto apply = [this](int percent) {
        m_ui->Memo1->setFont(Fonts::tahoma((15 * percent + 50) / 100));
    };
    apply(zoom->percent());
    connect(zoom, &TextZoom::changed, this, apply);
    zoom->attach(this, {m_ui->Memo1->viewport()});
}

bool TForm2::eventFilter(QObject* watched, QEvent* event) {
    // Without a selection, Ctrl+C takes the whole entry: what the reader sees is the entry.
    const bool key = event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride;
    if (watched == m_ui->Memo1 && key &&
        static_cast<QKeyEvent*>(event)->matches(QKeySequence::Copy) &&
        !m_ui->Memo1->textCursor().hasSelection()) {
        if (event->type() == QEvent::KeyPress) EntryCopy::toClipboard({{m_term, m_meaning}});
        event->accept();
        return true;
    }
    return QDialog::eventFilter(watched, event);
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

void TForm2::fill(const QString& term, const QString& meaning, const MatchHighlighter& marks) {
    m_term = term;
    m_meaning = meaning;
    m_ui->Panel1->clear();
    m_ui->Memo1->clear();
    m_ui->Memo1->setExtraSelections({});
    // A long term wraps to a second line, or takes a smaller font: it is never clipped.
    m_ui->Panel1->setFont(HeadingFit::font(headingFont(), term, headingArea()));
    const QList<MatchSpan> termSpans = marks.spans(term);
    if (termSpans.isEmpty()) {
        m_ui->Panel1->setTextFormat(Qt::PlainText);
        m_ui->Panel1->setText(term);
    } else {
        m_ui->Panel1->setTextFormat(Qt::RichText);
        m_ui->Panel1->setText(MarkedText::html(term, termSpans));
    }
    m_ui->Memo1->appendPlainText(meaning);
    // Marks as extra selections: the document keeps the plain text, only its look changes.
    QList<QTextEdit::ExtraSelection> selections;
    QTextCharFormat look;
    look.setBackground(HighlightDelegate::kColour);
    for (const MatchSpan& s : marks.spans(meaning)) {
        QTextEdit::ExtraSelection sel;
        sel.cursor = QTextCursor(m_ui->Memo1->document());
        sel.cursor.setPosition(s.start);
        sel.cursor.setPosition(s.start + s.length, QTextCursor::KeepAnchor);
        sel.format = look;
        selections.append(sel);
    }
    m_ui->Memo1->setExtraSelections(selections);
    m_ui->Memo1->moveCursor(QTextCursor::Start);
}

void TForm2::showEntry(const QString& term, const QString& meaning, const MatchHighlighter& marks) {
    fill(term, meaning, marks);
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
