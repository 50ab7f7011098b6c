#pragma once

#include <QMap>
#include <QString>
#include <QStringList>
#include <array>

#include "adserverlink.h"
#include "internetprobe.h"

// The values that name outside parties: the maker's contact details, the house advertisements,
// the advertisement server and the Internet probe. Built-in defaults come from the program's
// resources; a file named by QUENDRA_CONFIG (INI) overrides them key by key. The INI text is
// read strictly and its values literally (the rule is in the README).
struct HouseAd {
    QString title;
    QString text;
    QString link;
};

struct Settings {
    struct Maker {
        QString name, address, phone, email, home, web2, web3, store;
    } maker;
    // Handed to the advertisement worker as they stand; the time-outs keep their defaults.
    AdServerParams adServer;
    ProbeParams probe;
    std::array<HouseAd, 8> houseAds;

    static Settings builtIn();
    // Built-in values, overridden by the file in $QUENDRA_CONFIG when it names one. That file
    // must be a readable regular file of UTF-8 INI text of at most 1 MiB with known groups and
    // keys, each once; hosts and ports in it usable; TLS files only with tls=required, and
    // readable. Otherwise SettingsError names the file and the key. A password in a file that
    // the group or others may read adds a warning.
    static Settings load(QStringList* warnings = nullptr);
    // Overrides the values present in an INI file; a bad host or port throws SettingsError.
    void overrideFrom(const QString& iniPath);

private:
    // The values read from one file, by "[group] key".
    void apply(const QMap<QString, QString>& ini, const QString& file);
};
