// The real main window, offscreen: start-up, pages, search and reset, hints, clock, failures.
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStatusTipEvent>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include "adstrip.h"
#include "commandline.h"
#include "errorbox.h"
#include "lexiconmodel.h"
#include "testsupport.h"
#include "tform1.h"

namespace {

int expectedHits(const QString& text) {
    int n = 0;
    for (const auto& e : shippedEntries())
        if (containsLikeSqlite(e.first, text) || containsLikeSqlite(e.second, text)) ++n;
    return n;
}

void click(QPushButton* b) {
    QTest::mouseClick(b, Qt::LeftButton);
}

// What a status bar panel shows (0: hints, 1: clock).
QString panelText(const TForm1& form, int panel) {
    return form.findChild<QLabel*>(QStringLiteral("StatusPanel%1").arg(panel))->text();
}

}  // namespace

class TestMainWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void startUpShowsTheWholeLexicon() {
        WorkDir wd;
        TForm1 form(offlineSettings());
        QVERIFY(form.start());
        QVERIFY(!form.isVisible());  // the start-up work is done before the window is shown
        QVERIFY(QFile::exists(wd.file()));
        form.show();
        QVERIFY(form.isVisible());
        QCOMPARE(form.windowTitle(), QStringLiteral(" Quendra:"));
        QCOMPARE(form.centralWidget()->size() + QSize(0, 19), QSize(702, 663));
        // The drawn size is where it starts; it may grow and be maximised.
        QVERIFY(form.maximumSize().width() > form.minimumSize().width());
        QVERIFY(form.windowFlags() & Qt::WindowMaximizeButtonHint);
        QVERIFY(QFile::exists(wd.file()));
        QCOMPARE(ui(form).Label12->text(), QString::number(shippedEntries().size()));
        QCOMPARE(ui(form).PageControl1->currentIndex(), 0);
        QCOMPARE(ui(form).PageControl1->tabText(1), QStringLiteral("Keresés"));
        QCOMPARE(ui(form).Edit1->text(), QString());
        const auto entries = shippedEntries();
        QCOMPARE(ui(form).DBGrid1->model()->rowCount(), int(entries.size()));
        QCOMPARE(ui(form).DBGrid1->model()->index(0, 0).data().toString(), entries.first().first);
        QCOMPARE(ui(form).DBGrid1->currentIndex().row(), 0);
        QCOMPARE(ui(form).GroupBox1->title(), QStringLiteral(" Hirdetés "));
        // The first rotation's result arrives from the worker: offline (nothing listens where the
        // probe looks), so the strip shows one of the house advertisements.
        QTRY_VERIFY_WITH_TIMEOUT(!ui(form).Label13->text().isEmpty(), 15000);
        QVERIFY(qobject_cast<AdStrip*>(ui(form).GroupBox1)->showsHouseAd());
        QStringList houseTitles;
        for (const HouseAd& ad : offlineSettings().houseAds) houseTitles << ad.title;
        QVERIFY2(houseTitles.contains(ui(form).Label13->text()),
                 qPrintable(ui(form).Label13->text()));

        // The file lives in the directory of the start: the exit removes it there, even after
        // the working directory changed.
        QTemporaryDir elsewhere;
        QVERIFY(QDir::setCurrent(elsewhere.path()));
        SeenBox yes;
        answerNextBox(&yes, QMessageBox::Yes);
        form.close();
        QVERIFY(yes.seen);
        QVERIFY(!QFile::exists(wd.file()));
    }

    // The About page and the viewer are made when first needed, not at start-up.
    void latePartsWaitForTheirFirstUse() {
        WorkDir wd;
        TForm1 form(offlineSettings());
        QVERIFY(form.start());
        form.show();
        QCOMPARE(control(form, QStringLiteral("Label1")), nullptr);
        QCOMPARE(control(form, QStringLiteral("Form2")), nullptr);
        ui(form).Bemutatkozs1->trigger();
        auto* title = qobject_cast<QLabel*>(control(form, QStringLiteral("Label1")));
        QVERIFY(title);
        QVERIFY(title->isVisible());
        QCOMPARE(title->text(), QStringLiteral("Quendra"));
        // The version stands on the About page, the same as --version prints.
        auto* version = qobject_cast<QLabel*>(control(form, QStringLiteral("Version")));
        QVERIFY(version);
        QVERIFY(version->isVisible());
        QCOMPARE(version->text(), QStringLiteral("Változat: ") + CommandLine::version());
        QVERIFY2(QRegularExpression(QStringLiteral("^\\d+\\.\\d+\\.\\d+$"))
                     .match(CommandLine::version())
                     .hasMatch(),
                 qPrintable(CommandLine::version()));
    }

    void menuSwitchesPages() {
        WorkDir wd;
        TForm1 form(offlineSettings());
        QVERIFY(form.start());
        form.show();
        const QList<QPair<QAction*, int>> items = {{ui(form).Keress1, 1},
                                                   {ui(form).Keress1, 1},
                                                   {ui(form).Bemutatkozs1, 2},
                                                   {ui(form).Lexikon1, 0}};
        for (const auto& [action, page] : items) {
            action->trigger();
            QCOMPARE(ui(form).PageControl1->currentIndex(), page);
        }
        QStringList captions;
        QStringList keys;
        for (QAction* a : ui(form).Lehetsgek1->actions()) {
            captions << (a->isSeparator() ? QStringLiteral("-") : QString(a->text()).remove('&'));
            if (!a->isSeparator()) keys << QKeySequence::mnemonic(a->text()).toString();
        }
        QCOMPARE(captions, (QStringList{QStringLiteral("Lexikon"), QStringLiteral("Keresés"),
                                        QStringLiteral("Bemutatkozás"), QStringLiteral("-"),
                                        QStringLiteral("Kilépés")}));
        QCOMPARE(keys, (QStringList{"Alt+L", "Alt+K", "Alt+B", "Alt+I"}));
        QCOMPARE(QKeySequence::mnemonic(ui(form).Lehetsgek1->title()).toString(),
                 QStringLiteral("Alt+L"));
        QCOMPARE(ui(form).Kilps1->shortcut().toString(), QStringLiteral("Ctrl+Q"));
    }

    void searchAndReset_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("common letters") << QStringLiteral("us");
        QTest::newRow("capitals fold") << QStringLiteral("LATIN");
        QTest::newRow("accented") << QStringLiteral("középkor");
        QTest::newRow("accented capital matches only itself") << QStringLiteral("Élet");
        QTest::newRow("nothing") << QStringLiteral("qqqxqqq");
    }
    void searchAndReset() {
        QFETCH(QString, text);
        WorkDir wd;
        TForm1 form(offlineSettings());
        QVERIFY(form.start());
        form.show();
        ui(form).PageControl1->setCurrentIndex(1);
        ui(form).Edit1->setText(text);
        click(ui(form).BitBtn1);
        const int hits = expectedHits(text);
        QCOMPARE(ui(form).Label12->text(), QString::number(hits));
        QCOMPARE(ui(form).PageControl1->currentIndex(), 0);
        QCOMPARE(ui(form).DBGrid1->model()->rowCount(), hits);
        for (int r = 0; r < ui(form).DBGrid1->model()->rowCount(); ++r) {
            const QString term = ui(form).DBGrid1->model()->index(r, 0).data().toString();
            const QString meaning = ui(form).DBGrid1->model()->index(r, 1).data().toString();
            QVERIFY2(containsLikeSqlite(term, text) || containsLikeSqlite(meaning, text),
                     qPrintable(term));
        }
        QCOMPARE(ui(form).Edit1->text(), text);  // the search keeps the text

        ui(form).PageControl1->setCurrentIndex(1);
        click(ui(form).BitBtn2);
        QCOMPARE(ui(form).Edit1->text(), QString());
        QCOMPARE(ui(form).Label12->text(), QString::number(shippedEntries().size()));
        QCOMPARE(ui(form).PageControl1->currentIndex(), 0);
        QCOMPARE(QApplication::overrideCursor(), nullptr);
    }

    // Enter in the search box searches as the button does.
    void enterSearches() {
        WorkDir wd;
        TForm1 form(offlineSettings());
        QVERIFY(form.start());
        form.show();
        ui(form).PageControl1->setCurrentIndex(1);
        ui(form).Edit1->setText(QStringLiteral("jog"));
        QTest::keyClick(ui(form).Edit1, Qt::Key_Return);
        QCOMPARE(ui(form).Label12->text(), QString::number(expectedHits(QStringLiteral("jog"))));
        QCOMPARE(ui(form).PageControl1->currentIndex(), 0);
    }

    // A new list starts at its top with the first row current and selected, however far and
    // to whichever column the last one was scrolled; a meaning cell made current does not scroll
    // the grid sideways, so the rows never turn blank and their terms stay in view.
    void newListStartsAtTheTop() {
        ShownWindow window;
        QVERIFY(window.ready());
        TForm1& form = window.form;
        QTableView* grid = ui(form).DBGrid1;
        const int total = grid->model()->rowCount();
        for (int r : {total - 1, total / 2}) {
            grid->setCurrentIndex(grid->model()->index(r, LexiconModel::kColumnMeaning));
            grid->viewport()->repaint();  // as it is drawn
            QCOMPARE(grid->horizontalHeader()->offset(), 0);
            QVERIFY(grid->verticalScrollBar()->value() > 0);
            QVERIFY(!grid->model()->index(r, 0).data().toString().isEmpty());
        }
        for (QPushButton* b : {ui(form).BitBtn1, ui(form).BitBtn2}) {
            grid->setCurrentIndex(grid->model()->index(grid->model()->rowCount() - 1, 1));
            ui(form).PageControl1->setCurrentIndex(1);
            ui(form).Edit1->setText(QStringLiteral("us"));
            click(b);
            QCOMPARE(grid->verticalScrollBar()->value(), 0);
            QCOMPARE(grid->horizontalHeader()->offset(), 0);
            QCOMPARE(grid->currentIndex(), grid->model()->index(0, 0));
            QCOMPARE(grid->selectionModel()->selectedIndexes(),
                     QModelIndexList{grid->model()->index(0, 0)});
        }
    }

    // Hints reach panel 0 as their long part; menu items give theirs, closing the menu clears it.
    void hints() {
        ShownWindow window;
        QVERIFY(window.ready());
        TForm1& form = window.form;
        QTest::mouseMove(ui(form).DBGrid1->viewport(), QPoint(40, 40));
        QTRY_COMPARE(panelText(form, 0),
                     QStringLiteral("Dupla klikk: aktuális tétel megtekintése."));

        ui(form).Lehetsgek1->popup(form.mapToGlobal(QPoint(10, 10)));
        QVERIFY(QTest::qWaitForWindowExposed(ui(form).Lehetsgek1));
        ui(form).Lehetsgek1->setActiveAction(ui(form).Kilps1);
        QTRY_COMPARE(panelText(form, 0), QStringLiteral("Program hasznáéatának befejezése !"));
        ui(form).Lehetsgek1->setActiveAction(ui(form).Keress1);
        QTRY_COMPARE(panelText(form, 0), QStringLiteral("Adatok keresése !"));
        ui(form).Lehetsgek1->hide();
        QTRY_COMPARE(panelText(form, 0), QString());
    }

    void clockTicks() {
        WorkDir wd;
        TForm1 form(offlineSettings());
        QCOMPARE(panelText(form, 1), QString());  // empty until the first tick
        QVERIFY(form.start());
        form.show();
        QTRY_VERIFY_WITH_TIMEOUT(!panelText(form, 1).isEmpty(), 2500);
        QVERIFY(panelText(form, 1).startsWith(
            QLocale().toString(QDate::currentDate(), QLocale::ShortFormat)));
    }

    // Each start-up failure shows its message in a plain box; the window never appears.
    void startUpFailures_data() {
        QTest::addColumn<QString>("situation");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("reason");
        QTest::newRow("no image") << "no-image"
                                  << "Hiba történt - 1 !" << QString();
        QTest::newRow("directory in the way") << "directory"
                                              << "Hiba történt - 2 !" << QString();
        QTest::newRow("read-only working directory")
            << "read-only"
            << "Hiba történt - 2 !" << QStringLiteral("A könyvtár nem írható: /proc");
        QTest::newRow("second copy") << "second"
                                     << "Hiba történt - 2 !"
                                     << "A program egy másik példánya már használja ezt a "
                                        "könyvtárat.";
        QTest::newRow("not a database") << "corrupt"
                                        << "Adatállomány nem nyitható meg !" << QString();
        QTest::newRow("no lexicon table") << "no-table"
                                          << "Lekérdezés nem hajtható végre !" << QString();
    }
    void startUpFailures() {
        QFETCH(QString, situation);
        QFETCH(QString, message);
        QFETCH(QString, reason);
        WorkDir wd;
        QTemporaryDir images;
        QString image = LexiconStore::defaultImage();
        std::unique_ptr<TForm1> first;
        if (situation == QLatin1String("no-image"))
            image = images.filePath(QStringLiteral("missing.db"));
        if (situation == QLatin1String("directory"))
            QDir(wd.path()).mkdir(QStringLiteral("Quendra.db"));
        if (situation == QLatin1String("read-only")) QDir::setCurrent(QStringLiteral("/proc"));
        if (situation == QLatin1String("corrupt")) {
            image = images.filePath(QStringLiteral("garbage"));
            QFile g(image);
            QVERIFY(g.open(QIODevice::WriteOnly));
            g.write(QByteArray(4096, '\x01'));
        }
        if (situation == QLatin1String("no-table")) {
            image = images.filePath(QStringLiteral("other.db"));
            makeDatabase(image, "CREATE TABLE Other (x)");
        }
        if (situation == QLatin1String("second")) {
            first = std::make_unique<TForm1>(offlineSettings());
            QVERIFY(first->start());
            first->show();
        }
        SeenBox box;
        answerNextBox(&box, QMessageBox::Ok);
        TForm1 form(offlineSettings(), image);
        QVERIFY(!form.start());
        QVERIFY(box.seen);
        // The message users know comes first; below it, where there is one, the reason.
        QCOMPARE(box.text.section(QLatin1Char('\n'), 0, 0), message);
        QCOMPARE(box.text.section(QStringLiteral("\n\n"), 1), reason);
        QCOMPARE(box.title, QStringLiteral("Quendra"));
        QCOMPARE(box.icon, QMessageBox::NoIcon);
        QCOMPARE(box.buttons.size(), 1);
        QVERIFY(!form.isVisible());
        if (first) {  // the first copy still works
            ui(*first).Edit1->setText(QStringLiteral("us"));
            click(ui(*first).BitBtn1);
            QCOMPARE(ui(*first).Label12->text(),
                     QString::number(expectedHits(QStringLiteral("us"))));
        }
    }

    // An error escaping a handler is shown with a red icon, and the program goes on.
    void escapedErrorIsShown() {
        SeenBox box;
        answerNextBox(&box, QMessageBox::Ok);
        bool after = false;
        ErrorBox::guard(nullptr, [] { throw QuendraError(QStringLiteral("no such table: Data")); });
        ErrorBox::guard(nullptr, [&] { after = true; });
        QVERIFY(box.seen);
        QCOMPARE(box.text, QStringLiteral("no such table: Data."));
        QCOMPARE(box.title, QStringLiteral("Quendra"));
        QCOMPARE(box.icon, QMessageBox::Critical);
        QVERIFY(after);
    }

    // A long outside text is cut before it reaches either box; the boxes show plain text.
    void longTextIsCut_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("inErrorBox");  // with the full stop the red box adds
        QTest::addColumn<QString>("inPlainBox");
        const QString ell(QChar(0x2026));
        const QString a1999(1999, QLatin1Char('a'));
        const QString smile = QString::fromUtf8("\xF0\x9F\x98\x80");  // a surrogate pair
        QTest::newRow("short") << "kapcsolat megszakadt"
                               << "kapcsolat megszakadt."
                               << "kapcsolat megszakadt";
        QTest::newRow("fits with its full stop") << a1999 << a1999 + u'.' << a1999;
        QTest::newRow("full stop is one too many")
            << a1999 + u'b' << a1999 + u'b' + ell << a1999 + u'b';
        QTest::newRow("very long")
            << QString(100000, QLatin1Char('x')) << QString(2000, QLatin1Char('x')) + ell
            << QString(2000, QLatin1Char('x')) + ell;
        QTest::newRow("pair at the cut") << a1999 + smile + u'z' << a1999 + ell << a1999 + ell;
        QTest::newRow("markup kept as it stands") << "<img src=\"/dev/zero\">"
                                                  << "<img src=\"/dev/zero\">."
                                                  << "<img src=\"/dev/zero\">";
    }
    void longTextIsCut() {
        QFETCH(QString, text);
        QFETCH(QString, inErrorBox);
        QFETCH(QString, inPlainBox);
        for (bool plain : {false, true}) {
            SeenBox box;
            Qt::TextFormat format = Qt::AutoText;
            answerNextBox(&box, QMessageBox::Ok, [&](QMessageBox* b) { format = b->textFormat(); });
            if (plain)
                ErrorBox::plain(text);
            else
                ErrorBox::guard(nullptr, [&] { throw QuendraError(text); });
            QVERIFY(box.seen);
            QCOMPARE(format, Qt::PlainText);
            QCOMPARE(box.text, plain ? inPlainBox : inErrorBox);
        }
    }
};

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
