#pragma once

#include <QDialog>
#include <QPoint>
#include <memory>

#include "matchhighlighter.h"

class TextZoom;
namespace Ui {
class TForm2;
}

// The entry viewer: a small modal window with the term as heading and the meaning as wrapped,
// read-only text. Its controls are declared in tform2.ui; the main window makes it on first
// use and keeps it, hidden between uses. The text has no scroll bars and is read-only, but it
// keeps keyboard selection so that the keys can still reach text below the lower edge. Ctrl+C
// copies the selection, or without one the whole entry, term included. The text follows the
// reading zoom.
class TForm2 : public QDialog {
    Q_OBJECT
public:
    explicit TForm2(QWidget* parent = nullptr);
    ~TForm2() override;

    // Clears the viewer, fills it with one entry and runs it modally. The parts marks finds
    // (the search that listed the entry) are highlighted in the heading and the text.
    void showEntry(const QString& term, const QString& meaning,
                   const MatchHighlighter& marks = MatchHighlighter());
    // The filling alone, without running the window.
    void fill(const QString& term, const QString& meaning, const MatchHighlighter& marks);
    // The heading's font at its largest, and the room a term has in it.
    static QFont headingFont();
    QSize headingArea() const;
    // The meaning's text at the zoom's size, now and whenever it changes; its keys and Ctrl+wheel
    // work here too.
    void followZoom(TextZoom* zoom);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::unique_ptr<Ui::TForm2> m_ui;
    bool m_placed = false;
    QPoint m_lastPos;
    QString m_term;
    QString m_meaning;
};
