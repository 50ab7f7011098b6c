// Which addresses from outside (advertisement server, settings file) reach the desktop's opener.
#include <QTest>

#include "addressopener.h"
#include "testsupport.h"

class TestAddressOpener : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void addresses_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("web");
        QTest::addColumn<bool>("mail");
        QTest::newRow("https with query") << "https://ad.example.net/a?b=1" << true << false;
        QTest::newRow("http, host only") << "http://ad.example.net" << true << false;
        QTest::newRow("upper case scheme") << "HTTPS://AD.EXAMPLE.NET/" << true << false;
        QTest::newRow("blanks around") << "  https://ad.example.net/  " << true << false;
        QTest::newRow("port") << "https://ad.example.net:8443/x" << true << false;
        QTest::newRow("user and password before the host")
            << "https://bank.example:login@evil.example/" << false << false;
        QTest::newRow("user before the host")
            << "https://bank.example@evil.example/" << false << false;
        QTest::newRow("empty user information") << "https://@evil.example/" << false << false;
        QTest::newRow("empty user and password") << "https://:@evil.example/" << false << false;
        QTest::newRow("encoded at sign in the host")
            << "https://bank.example%40evil.example/" << false << false;
        QTest::newRow("backslash before at sign")
            << "https://evil.example\\@bank.example/" << false << false;
        QTest::newRow("no host") << "https:///etc/passwd" << false << false;
        QTest::newRow("mail") << "mailto:hirdeto@example.net" << false << true;
        QTest::newRow("mail asking for an attachment")
            << "mailto:x@example.net?attach=/home/u/.ssh/id_rsa" << false << false;
        QTest::newRow("mail with a body") << "mailto:x@example.net?body=szia" << false << false;
        QTest::newRow("mail with an empty query") << "mailto:x@example.net?" << false << false;
        QTest::newRow("mail with a fragment") << "mailto:x@example.net#a" << false << false;
        QTest::newRow("mail without address") << "mailto:" << false << false;
        QTest::newRow("local file") << "file:///etc/passwd" << false << false;
        QTest::newRow("program path") << "/usr/bin/xterm" << false << false;
        QTest::newRow("script") << "javascript:alert(1)" << false << false;
        QTest::newRow("data") << "data:text/html,<b>x</b>" << false << false;
        QTest::newRow("ftp") << "ftp://files.example.net/" << false << false;
        QTest::newRow("empty") << "" << false << false;
    }
    void addresses() {
        QFETCH(QString, address);
        QFETCH(bool, web);
        QFETCH(bool, mail);
        QCOMPARE(AddressOpener::isWebAddress(address), web);
        QCOMPARE(AddressOpener::isMailAddress(address), mail);

        // What reaches the opener through each door.
        OpenedAddresses opened;
        AddressOpener::openWeb(address);
        QCOMPARE(opened.urls.size(), web ? 1 : 0);
        opened.urls.clear();
        AddressOpener::openMail(address);
        QCOMPARE(opened.urls.size(), mail ? 1 : 0);
        if (mail) QCOMPARE(opened.urls.first(), address.trimmed());
    }
};

QTEST_MAIN(TestAddressOpener)
#include "tst_addressopener.moc"
