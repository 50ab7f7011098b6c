#include "commandline.h"

#include <QCommandLineParser>

CommandLine CommandLine::parse(const QStringList& args) {
    QCommandLineParser parser;
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Ez a súgó."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("A program változata."));
    const QCommandLineOption forgiving(QStringLiteral("forgiving"),
                                       QStringLiteral("Keresés ékezet és kis/nagybetű nélkül."));
    parser.addOption(help);
    parser.addOption(version);
    parser.addOption(forgiving);
    parser.addPositionalArgument(QStringLiteral("szöveg"), QStringLiteral("A keresendő szöveg."));

    CommandLine line;
    if (!parser.parse(args)) {
        line.action = Action::Wrong;
        line.problem = parser.unknownOptionNames().isEmpty()
                           ? parser.errorText()
                           : QStringLiteral("Ismeretlen kapcsoló: %1")
                                 .arg(parser.unknownOptionNames().join(QStringLiteral(", ")));
        return line;
    }
    if (parser.isSet(help)) {
        line.action = Action::Help;
        return line;
    }
    if (parser.isSet(version)) {
        line.action = Action::Version;
        return line;
    }
    line.forgiving = parser.isSet(forgiving);
    const QStringList words = parser.positionalArguments();
    line.hasText = !words.isEmpty();
    // Several words are one text, as typed into the search box.
    line.text = words.join(QLatin1Char(' ')).simplified();
    return line;
}

QString CommandLine::helpText() {
    return QStringLiteral(
        "Használat: quendra [kapcsolók] [szöveg]\n"
        "\n"
        "Tudományos kifejezések lexikona magyar magyarázattal.\n"
        "Szöveggel indítva rákeres, és a találatokat mutatja. Ha ebben a könyvtárban\n"
        "már fut a program, az ablaka előre jön, és abban keres.\n"
        "\n"
        "Kapcsolók:\n"
        "  -h, --help       Ez a súgó.\n"
        "  -v, --version    A program változata.\n"
        "  --forgiving      Keresés ékezet és kis/nagybetű nélkül.\n"
        "\n"
        "Argumentum:\n"
        "  szöveg           A keresendő szöveg (több szó egy szövegnek számít).\n");
}

QString CommandLine::version() {
    return QStringLiteral(QUENDRA_VERSION);
}

QString CommandLine::versionText() {
    return QStringLiteral("Quendra ") + version() + QLatin1Char('\n');
}
