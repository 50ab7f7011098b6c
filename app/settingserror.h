#pragma once

#include <QString>

#include "quendraerror.h"

// A settings file that cannot be used, or a key in it whose value cannot be: names the file,
// the key ("[adserver] port", empty for the file as a whole) and what is wrong, in Hungarian.
// Never carries a password.
class SettingsError : public QuendraError {
public:
    SettingsError(const QString& file, const QString& key, const QString& problem)
        : QuendraError(compose(file, key, problem)), m_file(file), m_key(key) {}
    QString file() const { return m_file; }
    QString key() const { return m_key; }

private:
    static QString compose(const QString& file, const QString& key, const QString& problem) {
        return QStringLiteral("Hibás beállítófájl: ") + file +
               (key.isEmpty() ? QString() : QStringLiteral(", ") + key) + QStringLiteral(": ") +
               problem;
    }
    QString m_file;
    QString m_key;
};
