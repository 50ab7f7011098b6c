#pragma once

#include <QString>
#include <cstring>

// The system's own words for an errno value, in the user's language where the system has them,
// for the reason part of a message ("Quendra.db: No space left on device").
inline QString systemError(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}
