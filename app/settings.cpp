#include "settings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QHostAddress>
#include <QMap>
#include <QRegularExpression>
#include <QStringDecoder>
#include <cerrno>

#include "settingserror.h"
#include "systemerror.h"

namespace {

// A settings file is a few kilobytes; a file far larger is a mistake, not settings, and would
// otherwise be read whole into memory before anything could be said about it.
constexpr qint64 kMaxFileSize = 1024 * 1024;

// The groups and the keys each may hold. Anything else is a typo that would otherwise be
// skipped without a word (a misspelt "tls" leaves the link in clear text).
const QMap<QString, QStringList>& knownKeys() {
    static const QMap<QString, QStringList> keys = [] {
        QMap<QString, QStringList> k;
        k.insert(QStringLiteral("maker"),
                 {QStringLiteral("name"), QStringLiteral("address"), QStringLiteral("phone"),
                  QStringLiteral("email"), QStringLiteral("home"), QStringLiteral("web2"),
                  QStringLiteral("web3"), QStringLiteral("store")});
        k.insert(QStringLiteral("adserver"),
                 {QStringLiteral("host"), QStringLiteral("port"), QStringLiteral("database"),
                  QStringLiteral("user"), QStringLiteral("password"), QStringLiteral("tls"),
                  QStringLiteral("tls_ca"), QStringLiteral("tls_cert"), QStringLiteral("tls_key")});
        k.insert(QStringLiteral("probe"), {QStringLiteral("host"), QStringLiteral("port")});
        for (int i = 1; i <= 8; ++i)
            k.insert(QStringLiteral("housead%1").arg(i),
                     {QStringLiteral("title"), QStringLiteral("text"), QStringLiteral("link")});
        return k;
    }();
    return keys;
}

QString keyName(const QString& group, const QString& key) {
    return QStringLiteral("[%1] %2").arg(group, key);
}

// The values of one file, by "[group] key", exactly as written (see the README's rule).
using IniValues = QMap<QString, QString>;

bool isBlank(QChar c) {
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

// Reads INI text strictly and literally. A value is the text after the first "=", blanks
// around it left out; a value wholly inside double quotes loses those two quotes and keeps its
// blanks. Nothing else is interpreted: "," ";" "#" "\" and inner quotes are characters of the
// value. Unknown groups and keys, a key given twice, and a password followed by blanks (which
// a reader would drop without a word) are refused.
IniValues parse(const QString& file, const QByteArray& bytes) {
    if (bytes.contains('\0'))
        throw SettingsError(file, QString(), QStringLiteral("bináris fájl, nem INI szöveg"));
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(bytes);
    if (utf8.hasError())
        throw SettingsError(file, QString(), QStringLiteral("nem UTF-8 kódolású szöveg"));
    if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);  // as Windows editors save it

    IniValues values;
    QMap<QString, qsizetype> lineOf;
    QString group;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QString raw = lines[i];
        if (raw.endsWith(QLatin1Char('\r'))) raw.chop(1);
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) ||
            line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            group = line.mid(1, line.size() - 2);
            if (!knownKeys().contains(group))
                throw SettingsError(file, line,
                                    QStringLiteral("ismeretlen szakasz (ismertek: [maker], "
                                                   "[adserver], [probe], [housead1]…[housead8])"));
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0)
            throw SettingsError(file, QString(),
                                QStringLiteral("a(z) %1. sor nem INI-sor (sem [szakasz], sem "
                                               "kulcs=érték)")
                                    .arg(i + 1));
        const QString key = line.left(eq).trimmed();
        if (group.isEmpty())
            throw SettingsError(
                file, key, QStringLiteral("a(z) %1. sor kulcsa nem áll szakaszban").arg(i + 1));
        const QString name = keyName(group, key);
        if (!knownKeys().value(group).contains(key))
            throw SettingsError(file, name,
                                QStringLiteral("ismeretlen kulcs (a(z) %1. sorban)").arg(i + 1));
        if (lineOf.contains(name))
            throw SettingsError(file, name,
                                QStringLiteral("kétszer szerepel (a(z) %1. és a(z) %2. sorban)")
                                    .arg(lineOf.value(name) + 1)
                                    .arg(i + 1));
        lineOf.insert(name, i);
        QString value = line.mid(eq + 1).trimmed();
        const bool quoted = value.size() >= 2 && value.startsWith(QLatin1Char('"')) &&
                            value.endsWith(QLatin1Char('"'));
        if (quoted)
            value = value.mid(1, value.size() - 2);
        else if (key == QLatin1String("password") && !raw.isEmpty() && isBlank(raw.back()))
            throw SettingsError(
                file, name,
                QStringLiteral("a sor végén szóköz áll; ha a jelszó része, írja a jelszót "
                               "idézőjelek közé"));
        values.insert(name, value);
    }
    return values;
}

void take(const IniValues& ini, const QString& group, const char* key, QString& target) {
    const auto it = ini.constFind(keyName(group, QLatin1String(key)));
    if (it != ini.constEnd()) target = it.value();
}

// A host name or address the program connects to: present means a name a resolver could take.
void takeHost(const IniValues& ini, const QString& file, const QString& group, const char* key,
              QString& target) {
    const QString name = keyName(group, QLatin1String(key));
    if (!ini.contains(name)) return;
    const QString host = ini.value(name).trimmed();
    if (host.isEmpty()) throw SettingsError(file, name, QStringLiteral("üres"));
    static const QRegularExpression hostName(
        QStringLiteral("^[A-Za-z0-9_]([A-Za-z0-9_.-]{0,252})$"));
    if (!hostName.match(host).hasMatch() && QHostAddress(host).isNull())
        throw SettingsError(file, name, QStringLiteral("„%1” nem gépnév és nem IP-cím").arg(host));
    target = host;
}

// A TCP port: a whole number from 1 to 65535 (a larger one would wrap around to another port).
void takePort(const IniValues& ini, const QString& file, const QString& group, const char* key,
              int& target) {
    const QString name = keyName(group, QLatin1String(key));
    if (!ini.contains(name)) return;
    const QString value = ini.value(name);
    bool ok = false;
    const int port = value.toInt(&ok);
    if (!ok || port < 1 || port > 65535)
        throw SettingsError(file, name,
                            QStringLiteral("„%1” nem 1 és 65535 közötti egész szám").arg(value));
    target = port;
}

// Encryption of the server link: "off" or "required"; any other word (a typo such as "require")
// is refused rather than guessed at.
void takeTls(const IniValues& ini, const QString& file, bool& target) {
    const QString name = keyName(QStringLiteral("adserver"), QStringLiteral("tls"));
    if (!ini.contains(name)) return;
    const QString value = ini.value(name).trimmed();
    if (value.compare(QStringLiteral("off"), Qt::CaseInsensitive) == 0)
        target = false;
    else if (value.compare(QStringLiteral("required"), Qt::CaseInsensitive) == 0)
        target = true;
    else
        throw SettingsError(file, name,
                            QStringLiteral("„%1” helyett off vagy required kell").arg(value));
}

// Opens a file named from outside by the bytes the system gave for its name, without waiting
// (a FIFO would block the start for good), and checks it through the open descriptor: it must
// be a regular file. Returns the descriptor, or -1 with the problem in Hungarian.
int openRegular(const QByteArray& path, struct stat* st, QString* problem) {
    const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        *problem = error == ENOENT ? QStringLiteral("nem található") : systemError(error);
        return -1;
    }
    if (::fstat(fd, st) != 0)
        *problem = systemError(errno);
    else if (S_ISDIR(st->st_mode))
        *problem = QStringLiteral("könyvtár, nem fájl");
    else if (!S_ISREG(st->st_mode))
        *problem = QStringLiteral("nem közönséges fájl");
    if (problem->isEmpty()) return fd;
    ::close(fd);
    return -1;
}

// A settings file is read only if it is a readable regular file of at most kMaxFileSize bytes.
QByteArray readFile(const QByteArray& path, const QString& shown, mode_t* mode) {
    struct stat st {};
    QString problem;
    const int fd = openRegular(path, &st, &problem);
    if (fd < 0) throw SettingsError(shown, QString(), problem);
    QByteArray bytes;
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
        problem = file.errorString();
    else
        bytes = file.read(kMaxFileSize + 1);  // the file may have grown since fstat
    if (file.error() != QFileDevice::NoError) problem = file.errorString();
    ::close(fd);
    if (problem.isEmpty() && (st.st_size > kMaxFileSize || bytes.size() > kMaxFileSize))
        problem = QStringLiteral("túl nagy (%1 bájt; legfeljebb %2 bájt lehet)")
                      .arg(qMax(qint64(st.st_size), qint64(bytes.size())))
                      .arg(kMaxFileSize);
    if (!problem.isEmpty()) throw SettingsError(shown, QString(), problem);
    if (mode) *mode = st.st_mode;
    return bytes;
}

// A certificate or key file the link will need must be there and readable now, not found
// missing by the worker later, where the failure would only leave the strip on house notices.
void checkReadable(const QString& file, const char* key, const QString& path) {
    if (path.isEmpty()) return;
    struct stat st {};
    QString problem;
    const int fd = openRegular(QFile::encodeName(path), &st, &problem);
    if (fd >= 0) {
        char byte;
        if (::read(fd, &byte, 1) < 0) problem = systemError(errno);
        ::close(fd);
    }
    if (!problem.isEmpty())
        throw SettingsError(file, keyName(QStringLiteral("adserver"), QLatin1String(key)),
                            QStringLiteral("„%1”: %2").arg(path, problem));
}

}  // namespace

Settings Settings::builtIn() {
    Settings s;
    s.overrideFrom(QStringLiteral(":/defaults.ini"));
    return s;
}

Settings Settings::load(QStringList* warnings) {
    Settings s = builtIn();
    // The name as the system gives it: a directory name that is not UTF-8 would not survive
    // a trip through QString.
    const QByteArray path = qgetenv("QUENDRA_CONFIG");
    if (path.isEmpty()) return s;
    const QString shown = QFile::decodeName(path);
    mode_t mode = 0;
    const IniValues ini = parse(shown, readFile(path, shown, &mode));
    s.apply(ini, shown);

    // TLS options are refused without tls=required rather than implied: a file that names a CA
    // but leaves encryption off is a mistake, and which half was meant is not ours to guess.
    const AdServerParams& a = s.adServer;
    if (!a.tlsRequired) {
        const std::pair<const char*, const QString*> options[] = {
            {"tls_ca", &a.tlsCa}, {"tls_cert", &a.tlsCert}, {"tls_key", &a.tlsKey}};
        for (const auto& [key, value] : options)
            if (!value->isEmpty())
                throw SettingsError(shown, keyName(QStringLiteral("adserver"), QLatin1String(key)),
                                    QStringLiteral("csak tls=required mellett használható; "
                                                   "írja be a [adserver] szakaszba: tls=required"));
    }
    checkReadable(shown, "tls_ca", a.tlsCa);
    checkReadable(shown, "tls_cert", a.tlsCert);
    checkReadable(shown, "tls_key", a.tlsKey);

    const bool holdsPassword =
        !ini.value(keyName(QStringLiteral("adserver"), QStringLiteral("password"))).isEmpty();
    if (holdsPassword && (mode & (S_IRGRP | S_IROTH)) && warnings)
        *warnings << QStringLiteral(
                         "Figyelem: a(z) %1 beállítófájl jelszót tartalmaz, és a csoport vagy "
                         "más felhasználók is olvashatják (javasolt: chmod 600)")
                         .arg(shown);
    return s;
}

void Settings::overrideFrom(const QString& iniPath) {
    QByteArray bytes;
    if (iniPath.startsWith(QLatin1Char(':'))) {
        QFile file(iniPath);
        if (!file.open(QIODevice::ReadOnly))
            throw SettingsError(iniPath, QString(), QStringLiteral("nem olvasható INI-fájl"));
        bytes = file.readAll();
    } else {
        bytes = readFile(QFile::encodeName(iniPath), iniPath, nullptr);
    }
    apply(parse(iniPath, bytes), iniPath);
}

void Settings::apply(const QMap<QString, QString>& ini, const QString& file) {
    const QString m = QStringLiteral("maker");
    take(ini, m, "name", maker.name);
    take(ini, m, "address", maker.address);
    take(ini, m, "phone", maker.phone);
    take(ini, m, "email", maker.email);
    take(ini, m, "home", maker.home);
    take(ini, m, "web2", maker.web2);
    take(ini, m, "web3", maker.web3);
    take(ini, m, "store", maker.store);

    const QString a = QStringLiteral("adserver");
    takeHost(ini, file, a, "host", adServer.host);
    takePort(ini, file, a, "port", adServer.port);
    take(ini, a, "database", adServer.database);
    take(ini, a, "user", adServer.user);
    take(ini, a, "password", adServer.password);
    takeTls(ini, file, adServer.tlsRequired);
    take(ini, a, "tls_ca", adServer.tlsCa);
    take(ini, a, "tls_cert", adServer.tlsCert);
    take(ini, a, "tls_key", adServer.tlsKey);

    const QString p = QStringLiteral("probe");
    takeHost(ini, file, p, "host", probe.host);
    takePort(ini, file, p, "port", probe.port);

    for (size_t i = 0; i < houseAds.size(); ++i) {
        const QString h = QStringLiteral("housead%1").arg(i + 1);
        take(ini, h, "title", houseAds[i].title);
        take(ini, h, "text", houseAds[i].text);
        take(ini, h, "link", houseAds[i].link);
    }
}
