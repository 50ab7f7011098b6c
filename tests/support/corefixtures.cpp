#include "corefixtures.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

QList<QPair<QString, QString>> shippedEntries() {
    QFile f(QStringLiteral(QUENDRA_LEXICON_TSV));
    if (!f.open(QIODevice::ReadOnly)) return {};
    QList<QPair<QString, QString>> out;
    for (const QString& line :
         QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const qsizetype tab = line.indexOf(QLatin1Char('\t'));
        out.append({line.left(tab), line.mid(tab + 1)});
    }
    return out;
}

bool containsLikeSqlite(const QString& haystack, const QString& needle) {
    auto fold = [](const QString& s) {
        QString out = s;
        for (QChar& c : out)
            if (c.unicode() >= 'A' && c.unicode() <= 'Z') c = QChar(c.unicode() + 32);
        return out;
    };
    return fold(haystack).contains(fold(needle));
}

WorkDir::WorkDir() : m_dir(std::make_unique<QTemporaryDir>()), m_old(QDir::currentPath()) {
    QDir::setCurrent(m_dir->path());
}

WorkDir::~WorkDir() {
    QDir::setCurrent(m_old);
}

QString WorkDir::path() const {
    return m_dir->path();
}

QString WorkDir::file() const {
    return m_dir->filePath(QStringLiteral("Quendra.db"));
}

QStringList WorkDir::entries() const {
    return QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
}

PrivateUserConfig::PrivateUserConfig()
    : m_dir(std::make_unique<QTemporaryDir>()),
      m_old(qgetenv("XDG_CONFIG_HOME")),
      m_had(qEnvironmentVariableIsSet("XDG_CONFIG_HOME")) {
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir->path()));
}

PrivateUserConfig::~PrivateUserConfig() {
    if (m_had)
        qputenv("XDG_CONFIG_HOME", m_old);
    else
        qunsetenv("XDG_CONFIG_HOME");
}
