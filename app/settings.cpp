#include "settings.h"

#include <QSettings>

namespace {

void read(QSettings& ini, const char* key, QString& target) {
    const QVariant v = ini.value(QLatin1String(key));
    if (!v.isValid()) return;
    // An unquoted value with commas (a postal address) arrives as a list; it is one text.
    target = v.metaType().id() == QMetaType::QStringList
                 ? v.toStringList().join(QStringLiteral(", "))
                 : v.toString();
}

void read(QSettings& ini, const char* key, int& target) {
    bool ok = false;
    const int v = ini.value(QLatin1String(key)).toInt(&ok);
    if (ok) target = v;
}

}  // namespace

Settings Settings::builtIn() {
    Settings s;
    s.overrideFrom(QStringLiteral(":/defaults.ini"));
    return s;
}

Settings Settings::load() {
    Settings s = builtIn();
    const QString path = qEnvironmentVariable("QUENDRA_CONFIG");
    if (!path.isEmpty()) s.overrideFrom(path);
    return s;
}

void Settings::overrideFrom(const QString& iniPath) {
    QSettings ini(iniPath, QSettings::IniFormat);

    ini.beginGroup(QStringLiteral("maker"));
    read(ini, "name", maker.name);
    read(ini, "address", maker.address);
    read(ini, "phone", maker.phone);
    read(ini, "email", maker.email);
    read(ini, "home", maker.home);
    read(ini, "web2", maker.web2);
    read(ini, "web3", maker.web3);
    read(ini, "store", maker.store);
    ini.endGroup();

    ini.beginGroup(QStringLiteral("adserver"));
    read(ini, "host", adServer.host);
    read(ini, "port", adServer.port);
    read(ini, "database", adServer.database);
    read(ini, "user", adServer.user);
    read(ini, "password", adServer.password);
    QString tls;
    read(ini, "tls", tls);
    if (!tls.isEmpty())
        adServer.tlsRequired =
            tls.trimmed().compare(QStringLiteral("off"), Qt::CaseInsensitive) != 0;
    read(ini, "tls_ca", adServer.tlsCa);
    read(ini, "tls_cert", adServer.tlsCert);
    read(ini, "tls_key", adServer.tlsKey);
    ini.endGroup();

    ini.beginGroup(QStringLiteral("probe"));
    read(ini, "host", probe.host);
    read(ini, "port", probe.port);
    ini.endGroup();

    for (size_t i = 0; i < houseAds.size(); ++i) {
        ini.beginGroup(QStringLiteral("housead%1").arg(i + 1));
        read(ini, "title", houseAds[i].title);
        read(ini, "text", houseAds[i].text);
        read(ini, "link", houseAds[i].link);
        ini.endGroup();
    }
}
