#pragma once

#include <QString>
#include <stdexcept>

// The one error type the program throws. Its text is for the user, in Hungarian, and is shown
// as it stands; the parts that can fail (the schedule filter, the advertisement server) derive
// their own kinds from it so that a caller may tell them apart or catch them all alike.
class QuendraError : public std::runtime_error {
public:
    explicit QuendraError(const QString& text) : std::runtime_error(text.toStdString()) {}
    QString text() const { return QString::fromStdString(what()); }
};
