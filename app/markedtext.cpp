#include "markedtext.h"

#include "highlightdelegate.h"

QString MarkedText::html(const QString& text, const QList<MatchSpan>& spans) {
    QString html = QStringLiteral("<span style=\"white-space:pre-wrap\">");
    int at = 0;
    for (const MatchSpan& s : spans) {
        html += text.mid(at, s.start - at).toHtmlEscaped();
        html += QStringLiteral("<span style=\"background-color:%1\">")
                    .arg(HighlightDelegate::kColour.name());
        html += text.mid(s.start, s.length).toHtmlEscaped();
        html += QStringLiteral("</span>");
        at = s.start + s.length;
    }
    html += text.mid(at).toHtmlEscaped();
    return html + QStringLiteral("</span>");
}
