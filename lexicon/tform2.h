#pragma once

#include <QDialog>
#include <QPoint>

class QLabel;
class QFrame;
class QPlainTextEdit;

// The entry viewer: a small modal window with the term as heading and the meaning as wrapped,
// read-only text. Created once, hidden between uses.
class TForm2 : public QDialog {
    Q_OBJECT
public:
    explicit TForm2(QWidget* parent = nullptr);

    // Clears the viewer, fills it with one entry and runs it modally.
    void showEntry(const QString& term, const QString& meaning);

    // Made on first use (null until then).
    QLabel* Panel1;
    QFrame* Panel2;
    QPlainTextEdit* Memo1;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void build();
    bool m_placed = false;
    QPoint m_lastPos;
};
