#pragma once

#include <QMessageBox>

// The exit question: only its two buttons may end it (no Escape, no close box).
class ExitQuestion : public QMessageBox {
public:
    explicit ExitQuestion(QWidget* parent);

    // Asks; true when the answer is "Igen".
    static bool confirm(QWidget* parent);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
};
