#include "userplace.h"

#include <QStandardPaths>

QString UserPlace::path() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/quendra/quendra.conf");
}

std::unique_ptr<QSettings> UserPlace::open() {
    return std::make_unique<QSettings>(path(), QSettings::IniFormat);
}
