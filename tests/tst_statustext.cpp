// Texts the status bar and the error box derive: hint parts, clock, the error box's full stop.
#include <QTest>

#include "errorbox.h"
#include "statustext.h"

class TestStatusText : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void longHint_data() {
        QTest::addColumn<QString>("hint");
        QTest::addColumn<QString>("shown");
        QTest::newRow("two parts")
            << "Dupla klikk: megtekintés.|Dupla klikk: aktuális tétel megtekintése."
            << "Dupla klikk: aktuális tétel megtekintése.";
        QTest::newRow("one part") << "Kérem válasszon !"
                                  << "Kérem válasszon !";
        QTest::newRow("only the first bar splits") << "a|b|c"
                                                   << "b|c";
        QTest::newRow("empty") << ""
                               << "";
    }
    void longHint() {
        QFETCH(QString, hint);
        QFETCH(QString, shown);
        QCOMPARE(StatusText::longHint(hint), shown);
    }

    void clock_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QString>("shown");
        const QDate day(2026, 12, 15);
        QTest::newRow("hu afternoon")
            << "hu_HU" << QDateTime(day, QTime(16, 8, 30)) << "2026. 12. 15. 16:08:30";
        QTest::newRow("hu midnight: date alone")
            << "hu_HU" << QDateTime(day, QTime(0, 0)) << "2026. 12. 15.";
        QTest::newRow("hu just after midnight")
            << "hu_HU" << QDateTime(day, QTime(0, 0, 1)) << "2026. 12. 15. 0:00:01";
        QTest::newRow("en_US") << "en_US" << QDateTime(day, QTime(16, 8, 30))
                               << "12/15/26 4:08:30 PM";
    }
    void clock() {
        QFETCH(QString, locale);
        QFETCH(QDateTime, now);
        QFETCH(QString, shown);
        QCOMPARE(StatusText::clock(now, QLocale(locale)).replace(QChar(0x202F), u' '), shown);
    }

    void errorText_data() {
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("shown");
        QTest::newRow("letter gets a stop") << "no such table: Data"
                                            << "no such table: Data.";
        QTest::newRow("has a stop") << "Hiba."
                                    << "Hiba.";
        QTest::newRow("exclamation kept") << "Hiba történt - 1 !"
                                          << "Hiba történt - 1 !";
        QTest::newRow("digit gets a stop") << "kód 2013"
                                           << "kód 2013.";
        QTest::newRow("empty") << ""
                               << "";
    }
    void errorText() {
        QFETCH(QString, error);
        QFETCH(QString, shown);
        QCOMPARE(ErrorBox::text(error), shown);
    }
};

QTEST_MAIN(TestStatusText)
#include "tst_statustext.moc"
