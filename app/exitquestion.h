#pragma once

#include <QMessageBox>

// The exit question: only its two buttons may end it (no close box); Escape is "Nem".
class ExitQuestion : public QMessageBox {
public:
    explicit ExitQuestion(QWidget* parent);

    // Asks; true when the answer is "Igen".
    static bool confirm(QWidget* parent);

protected:
    void closeEvent(QCloseEvent* event) override;
};
