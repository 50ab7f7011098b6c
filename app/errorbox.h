#pragma once

#include <QString>

#include "quendraerror.h"

class QWidget;

namespace ErrorBox {

inline const QString kTitle = QStringLiteral("Quendra");

// Text from outside (a server's error, a file's contents) longer than this is cut before it
// reaches a box: a box as tall as the screen hides its own button.
constexpr qsizetype kMaxLength = 2000;

// The text itself up to kMaxLength characters, and "…" after it when it was longer.
QString clip(const QString& text);

// The error's text as the box shows it: a full stop is added unless the text already ends in
// one (or in a character that sorts before it, such as "!" or a blank); then clipped.
QString text(const QString& error);

// Red-icon error box with an OK button; the program goes on afterwards. Both boxes show their
// text as plain text.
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
