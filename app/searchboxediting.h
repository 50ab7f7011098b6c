#pragma once

#include <QObject>

class QLineEdit;

// The search box's editing beyond a line edit's own: line breaks and tabs in pasted text are
// dropped (a text copied with its line end would otherwise be searched with it), and coming back
// to the box by the keyboard or the menu selects its old text, so typing replaces it. A click
// still puts the cursor where it lands.
class SearchBoxEditing : public QObject {
    Q_OBJECT
public:
    explicit SearchBoxEditing(QLineEdit* box);

    static QString withoutBreaks(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void clean();
    QLineEdit* m_box;
};
