#pragma once

#include <QSettings>
#include <memory>

// What the program remembers for the user between runs (the window's size, the text size), in
// the standard per-user configuration place (on Linux $XDG_CONFIG_HOME/quendra/quendra.conf).
// Apart from the settings file an administrator hands over in QUENDRA_CONFIG, which is only read,
// and never in the working directory, which the program cleans up.
class UserPlace {
public:
    static QString path();
    static std::unique_ptr<QSettings> open();
};
