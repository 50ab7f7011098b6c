#include "settings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QSettings>
#include <QStringDecoder>
#include <cerrno>
#include <cstring>

#include "settingserror.h"

namespace {

QString systemError(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

// A file named from outside is read only if it is a readable regular file of UTF-8 INI text.
// It is opened without waiting (a FIFO would block the start for good) and checked through the
// open descriptor. Returns the file's permission bits.
mode_t checkFile(const QString& path) {
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        throw SettingsError(path, QString(),
                            error == ENOENT ? QStringLiteral("nem található") : systemError(error));
    }
    struct stat st {};
    QString problem;
    if (::fstat(fd, &st) != 0)
        problem = systemError(errno);
    else if (S_ISDIR(st.st_mode))
        problem = QStringLiteral("könyvtár, nem fájl");
    else if (!S_ISREG(st.st_mode))
        problem = QStringLiteral("nem közönséges fájl");
    QByteArray bytes;
    if (problem.isEmpty()) {
        QFile file;
        if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
            problem = file.errorString();
        else
            bytes = file.readAll();
        if (file.error() != QFileDevice::NoError) problem = file.errorString();
    }
    ::close(fd);
    if (!problem.isEmpty()) throw SettingsError(path, QString(), problem);

    if (bytes.contains('\0'))
        throw SettingsError(path, QString(), QStringLiteral("bináris fájl, nem INI szöveg"));
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8(bytes);
    if (utf8.hasError())
        throw SettingsError(path, QString(), QStringLiteral("nem UTF-8 kódolású szöveg"));
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString line = lines[i].trimmed();
        const bool fine = line.isEmpty() || line.startsWith(QLatin1Char(';')) ||
                          line.startsWith(QLatin1Char('#')) ||
                          (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) ||
                          line.indexOf(QLatin1Char('=')) > 0;
        if (!fine)
            throw SettingsError(path, QString(),
                                QStringLiteral("a(z) %1. sor nem INI-sor (sem [szakasz], sem "
                                               "kulcs=érték)")
                                    .arg(i + 1));
    }
    return st.st_mode;
}

QString keyName(const QSettings& ini, const char* key) {
    return QStringLiteral("[%1] %2").arg(ini.group(), QLatin1String(key));
}

QString oneText(const QVariant& v) {
    // An unquoted value with commas (a postal address) arrives as a list; it is one text.
    return v.metaType().id() == QMetaType::QStringList ? v.toStringList().join(QStringLiteral(", "))
                                                       : v.toString();
}

void read(QSettings& ini, const char* key, QString& target) {
    const QVariant v = ini.value(QLatin1String(key));
    if (v.isValid()) target = oneText(v);
}

// A host name the program connects to: present means not empty.
void readHost(QSettings& ini, const QString& file, const char* key, QString& target) {
    if (!ini.contains(QLatin1String(key))) return;
    read(ini, key, target);
    if (target.trimmed().isEmpty())
        throw SettingsError(file, keyName(ini, key), QStringLiteral("üres"));
}

// A TCP port: a whole number from 1 to 65535 (a larger one would wrap around to another port).
void readPort(QSettings& ini, const QString& file, const char* key, int& target) {
    if (!ini.contains(QLatin1String(key))) return;
    const QVariant v = ini.value(QLatin1String(key));
    bool ok = v.metaType().id() == QMetaType::QString;
    const int port = ok ? v.toString().toInt(&ok) : 0;
    if (!ok || port < 1 || port > 65535)
        throw SettingsError(
            file, keyName(ini, key),
            QStringLiteral("„%1” nem 1 és 65535 közötti egész szám").arg(oneText(v)));
    target = port;
}

// Encryption of the server link: "off" or "required"; any other word (a typo such as "require")
// is refused rather than guessed at.
void readTls(QSettings& ini, const QString& file, const char* key, bool& target) {
    if (!ini.contains(QLatin1String(key))) return;
    QString value;
    read(ini, key, value);
    value = value.trimmed();
    if (value.compare(QStringLiteral("off"), Qt::CaseInsensitive) == 0)
        target = false;
    else if (value.compare(QStringLiteral("required"), Qt::CaseInsensitive) == 0)
        target = true;
    else
        throw SettingsError(file, keyName(ini, key),
                            QStringLiteral("„%1” helyett off vagy required kell").arg(value));
}

}  // namespace

Settings Settings::builtIn() {
    Settings s;
    s.overrideFrom(QStringLiteral(":/defaults.ini"));
    return s;
}

Settings Settings::load(QStringList* warnings) {
    Settings s = builtIn();
    const QString path = qEnvironmentVariable("QUENDRA_CONFIG");
    if (path.isEmpty()) return s;
    const mode_t mode = checkFile(path);
    s.overrideFrom(path);
    const bool holdsPassword =
        !oneText(QSettings(path, QSettings::IniFormat).value(QStringLiteral("adserver/password")))
             .isEmpty();
    if (holdsPassword && (mode & (S_IRGRP | S_IROTH)) && warnings)
        *warnings << QStringLiteral(
                         "Figyelem: a(z) %1 beállítófájl jelszót tartalmaz, és a csoport vagy "
                         "más felhasználók is olvashatják (javasolt: chmod 600)")
                         .arg(path);
    return s;
}

void Settings::overrideFrom(const QString& iniPath) {
    QSettings ini(iniPath, QSettings::IniFormat);
    if (ini.status() != QSettings::NoError)
        throw SettingsError(iniPath, QString(), QStringLiteral("nem olvasható INI-fájl"));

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
    readHost(ini, iniPath, "host", adServer.host);
    readPort(ini, iniPath, "port", adServer.port);
    read(ini, "database", adServer.database);
    read(ini, "user", adServer.user);
    read(ini, "password", adServer.password);
    readTls(ini, iniPath, "tls", adServer.tlsRequired);
    read(ini, "tls_ca", adServer.tlsCa);
    read(ini, "tls_cert", adServer.tlsCert);
    read(ini, "tls_key", adServer.tlsKey);
    ini.endGroup();

    ini.beginGroup(QStringLiteral("probe"));
    readHost(ini, iniPath, "host", probe.host);
    readPort(ini, iniPath, "port", probe.port);
    ini.endGroup();

    for (size_t i = 0; i < houseAds.size(); ++i) {
        ini.beginGroup(QStringLiteral("housead%1").arg(i + 1));
        read(ini, "title", houseAds[i].title);
        read(ini, "text", houseAds[i].text);
        read(ini, "link", houseAds[i].link);
        ini.endGroup();
    }
}
