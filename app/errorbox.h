#pragma once

#include <QString>

#include "quendraerror.h"

class QWidget;

namespace ErrorBox {

inline const QString kTitle = QStringLiteral("Quendra");

// The error's text as the box shows it: a full stop is added unless the text already ends in
// one (or in a character that sorts before it, such as "!" or a blank).
QString text(const QString& error);

// Red-icon error box with an OK button; the program goes on afterwards.
void show(QWidget* parent, const QString& error);

// Plain box with an OK button and no icon, centred on the screen.
void plain(const QString& message);

// Runs a handler; an error escaping it is shown in the error box instead of ending the program.
template <typename Fn>
void guard(QWidget* parent, Fn&& handler) {
    try {
        handler();
    } catch (const QuendraError& e) {
        show(parent, e.text());
    } catch (const std::exception& e) {
        show(parent, QString::fromLocal8Bit(e.what()));
    }
}

}  // namespace ErrorBox
