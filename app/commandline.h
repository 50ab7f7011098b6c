#pragma once

#include <QString>
#include <QStringList>

// What the program was asked for on its command line: a search text (optional), the forgiving
// mode, or help or version output. Read before any window exists, so that --help and --version
// also answer on a terminal without a display.
struct CommandLine {
    enum class Action { Run, Help, Version, Wrong };

    Action action = Action::Run;
    bool hasText = false;
    QString text;
    bool forgiving = false;
    QString problem;  // Wrong: what was not understood, in Hungarian

    // args as main receives them, the program's name first.
    static CommandLine parse(const QStringList& args);
    static QString helpText();
    static QString versionText();
    static QString version();
};
