#pragma once

#include <QString>
#include <array>

// The values that name outside parties: the maker's contact details, the house advertisements,
// the advertisement server and the Internet probe. Built-in defaults come from the program's
// resources; a file named by QUENDRA_CONFIG (INI) overrides them key by key.
struct HouseAd {
    QString title;
    QString text;
    QString link;
};

struct Settings {
    struct Maker {
        QString name, address, phone, email, home, web2, web3, store;
    } maker;
    struct AdServer {
        QString host, database, user, password;
        int port = 3306;
        bool tlsRequired = false;  // key "tls": off | required
        QString tlsCa, tlsCert, tlsKey;
    } adServer;
    struct Probe {
        QString host;
        int port = 80;
    } probe;
    std::array<HouseAd, 8> houseAds;

    static Settings builtIn();
    // Built-in values, overridden by the file in $QUENDRA_CONFIG when it names one.
    static Settings load();
    // Overrides the values present in an INI file.
    void overrideFrom(const QString& iniPath);
};
