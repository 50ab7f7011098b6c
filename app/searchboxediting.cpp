#include "searchboxediting.h"

#include <QFocusEvent>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTimer>

SearchBoxEditing::SearchBoxEditing(QLineEdit* box) : QObject(box), m_box(box) {
    connect(box, &QLineEdit::textEdited, this, &SearchBoxEditing::clean);
    box->installEventFilter(this);
}

QString SearchBoxEditing::withoutBreaks(const QString& text) {
    static const QRegularExpression breaks(QStringLiteral("[\\r\\n\\t\\x{2028}\\x{2029}]"));
    return QString(text).remove(breaks);
}

void SearchBoxEditing::clean() {
    const QString text = m_box->text();
    const QString cleaned = withoutBreaks(text);
    if (cleaned == text) return;
    // The cursor stays after what was pasted, less what was dropped before it.
    const int cursor = int(withoutBreaks(text.left(m_box->cursorPosition())).size());
    m_box->setText(cleaned);
    m_box->setCursorPosition(cursor);
}

bool SearchBoxEditing::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_box && event->type() == QEvent::FocusIn) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::MouseFocusReason && reason != Qt::PopupFocusReason &&
            reason != Qt::ActiveWindowFocusReason)
            // After the line edit's own focus handling, which may place the cursor.
            QTimer::singleShot(0, m_box, [box = m_box] {
                if (box->hasFocus()) box->selectAll();
            });
    }
    return QObject::eventFilter(watched, event);
}
