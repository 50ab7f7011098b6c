// The entry viewer, the About page's links and the confirmed exit, in the real main window.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTimer>

#include "adstrip.h"
#include "clickablelabel.h"
#include "lexiconmodel.h"
#include "localization.h"
#include "testsupport.h"
#include "tform1.h"
#include "tform2.h"

namespace {

// What a status bar panel shows (0: hints, 1: clock).
QString panelText(const TForm1& form, int panel) {
    return form.findChild<QLabel*>(QStringLiteral("StatusPanel%1").arg(panel))->text();
}

struct Viewed {
    bool shown = false;
    QString heading;
    QString text;
    int lines = 0;
    bool mainDisabled = false;
    QPoint pos;
};

// Double-clicks `target` at `at`; if the viewer opens, records what it shows and closes it.
Viewed doubleClick(TForm1& form, QWidget* target, QPoint at,
                   Qt::MouseButton button = Qt::LeftButton,
                   std::function<void()> whileOpen = nullptr) {
    struct Watch {
        Viewed v;
        bool stop = false;
    };
    auto watch = std::make_shared<Watch>();
    std::function<void()> poll;
    poll = [watch, &form, whileOpen, &poll] {
        if (watch->stop) return;
        auto* viewer = qobject_cast<TForm2*>(control(form, QStringLiteral("Form2")));
        if (!viewer || !viewer->isVisible()) {
            QTimer::singleShot(10, [watch, p = poll] {
                if (!watch->stop) p();
            });
            return;
        }
        Viewed& v = watch->v;
        v.shown = true;
        auto* memo = viewer->findChild<QPlainTextEdit*>(QStringLiteral("Memo1"));
        v.heading = viewer->findChild<QLabel*>(QStringLiteral("Panel1"))->text();
        v.text = memo->toPlainText();
        v.lines = memo->document()->firstBlock().layout()->lineCount();
        v.mainDisabled = QApplication::activeModalWidget() == viewer;
        v.pos = viewer->pos();
        if (whileOpen) whileOpen();
        viewer->close();
    };
    QTimer::singleShot(0, [watch, p = poll] {
        if (!watch->stop) p();
    });
    QTest::mouseDClick(target, button, Qt::NoModifier, at);
    watch->stop = true;
    return watch->v;
}

QWidget* viewerOf(const TForm1& form) {
    return qobject_cast<QWidget*>(control(form, QStringLiteral("Form2")));
}

QLabel* aboutLabel(const TForm1& form, int i) {
    return qobject_cast<QLabel*>(control(form, QStringLiteral("Label%1").arg(i + 1)));
}

QPoint cellCentre(QTableView* grid, int row, int column) {
    return grid->visualRect(grid->model()->index(row, column)).center();
}

}  // namespace

class TestViewerExit : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { installQtHungarian(*QCoreApplication::instance()); }

    // A double click shows the highlighted row of the search result; the viewer is modal.
    void viewerShowsTheHighlightedRow() {
        ShownWindow window;
        QVERIFY(window.ready());
        TForm1& form = window.form;
        ui(form).Edit1->setText(QStringLiteral("szerint"));
        QTest::mouseClick(ui(form).BitBtn1, Qt::LeftButton);
        QVERIFY(ui(form).DBGrid1->model()->rowCount() > 3);
        QTest::mouseClick(ui(form).DBGrid1->viewport(), Qt::LeftButton, Qt::NoModifier,
                          cellCentre(ui(form).DBGrid1, 2, 0));
        const Viewed v =
            doubleClick(form, ui(form).DBGrid1->viewport(), cellCentre(ui(form).DBGrid1, 2, 1));
        QVERIFY(v.shown);
        QCOMPARE(v.heading, qobject_cast<LexiconModel*>(ui(form).DBGrid1->model())->term(2));
        QCOMPARE(v.text, qobject_cast<LexiconModel*>(ui(form).DBGrid1->model())->meaning(2));
        QVERIFY(v.text.contains(QStringLiteral("szerint")) ||
                v.heading.contains(QStringLiteral("szerint")));
        QVERIFY(v.mainDisabled);
        QCOMPARE(viewerOf(form)->windowTitle(), QStringLiteral(" Találat:"));
        QCOMPARE(viewerOf(form)->size(), QSize(410, 347));

        // On the titles: the current row again, not the clicked place. Right button: nothing.
        const Viewed onTitles =
            doubleClick(form, ui(form).DBGrid1->horizontalHeader(), QPoint(20, 5));
        QCOMPARE(onTitles.heading, v.heading);
        QVERIFY(!doubleClick(form, ui(form).DBGrid1->viewport(), cellCentre(ui(form).DBGrid1, 2, 0),
                             Qt::RightButton)
                     .shown);
        QCOMPARE(ui(form).DBGrid1->currentIndex().row(), 2);
    }

    // Centred the first time, then where the user left it.
    void viewerRemembersItsPlace() {
        WorkDir wd;
        TForm1 form(offlineSettings());
        QVERIFY(form.start());
        form.show();
        const QRect screen = form.screen()->availableGeometry();
        const Viewed first = doubleClick(form, ui(form).DBGrid1->viewport(), QPoint(5, 5),
                                         Qt::LeftButton, [&] { viewerOf(form)->move(40, 50); });
        QCOMPARE(first.pos, screen.center() - QPoint(205, 173));
        const Viewed second = doubleClick(form, ui(form).DBGrid1->viewport(), QPoint(5, 5));
        QCOMPARE(second.pos, QPoint(40, 50));
    }

    // NULL reads as empty; a search without hits opens the viewer empty; long text wraps.
    void viewerEdgeCases() {
        QTemporaryDir images;
        const QString image = images.filePath(QStringLiteral("fixture.db"));
        const QString longMeaning = QStringLiteral("hosszú magyarázat ").repeated(30).trimmed();
        makeLexicon(image, {{QString(), QStringLiteral("csak jelentés")},
                            {QStringLiteral("hosszú"), longMeaning},
                            {QStringLiteral("üres"), QString()}});
        WorkDir wd;
        TForm1 form(offlineSettings(), image);
        QVERIFY(form.start());
        form.show();
        const QList<QPair<int, QPair<QString, QString>>> rows = {
            {0, {QString(), QStringLiteral("csak jelentés")}},
            {1, {QStringLiteral("hosszú"), longMeaning}},
            {2, {QStringLiteral("üres"), QString()}}};
        for (const auto& [row, expected] : rows) {
            ui(form).DBGrid1->setCurrentIndex(ui(form).DBGrid1->model()->index(row, 0));
            const Viewed v =
                doubleClick(form, ui(form).DBGrid1->viewport(), QPoint(5, 300));  // below the rows
            QCOMPARE(v.heading, expected.first);
            QCOMPARE(v.text, expected.second);
            if (row == 1) QVERIFY2(v.lines > 3, qPrintable(QString::number(v.lines)));
        }
        ui(form).Edit1->setText(QStringLiteral("nincs ilyen"));
        QTest::mouseClick(ui(form).BitBtn1, Qt::LeftButton);
        QCOMPARE(ui(form).Label12->text(), QStringLiteral("0"));
        // Nothing listed, nothing to view: no blank viewer.
        const Viewed empty = doubleClick(form, ui(form).DBGrid1->viewport(), QPoint(5, 5));
        QVERIFY(!empty.shown);
    }

    // Each link opens its own fixed address; the other labels open nothing.
    void aboutLinks() {
        WorkDir wd;
        Settings s = offlineSettings();
        s.maker.email = QStringLiteral("szerzo@example.net");
        s.maker.home = QStringLiteral("https://home.example.net/");
        s.maker.web2 = QStringLiteral("https://two.example.net/");
        s.maker.web3 = QStringLiteral("http://three.example.net/x");
        s.maker.store = QStringLiteral("https://play.example.net/dev?id=1");
        s.maker.name = QStringLiteral("Minta Mária");
        TForm1 form(s);
        QVERIFY(form.start());
        form.show();
        ui(form).Bemutatkozs1->trigger();
        OpenedAddresses opened;
        const QStringList expected = {QString(),
                                      QString(),
                                      QString(),
                                      QString(),
                                      QStringLiteral("mailto:szerzo@example.net"),
                                      QStringLiteral("https://home.example.net/"),
                                      QStringLiteral("https://two.example.net/"),
                                      QStringLiteral("http://three.example.net/x"),
                                      QStringLiteral("https://play.example.net/dev?id=1")};
        for (int i = 0; i < 9; ++i) {
            QLabel* l = aboutLabel(form, i);
            QCOMPARE(l->objectName(), QStringLiteral("Label%1").arg(i + 1));
            QCOMPARE(l->geometry(), QRect(12, l->y(), 646, 39));
            opened.urls.clear();
            QTest::mouseClick(l, Qt::LeftButton, Qt::NoModifier, QPoint(300, 10));
            QCOMPARE(opened.urls, expected[i].isEmpty() ? QStringList() : QStringList{expected[i]});
            QCOMPARE(l->cursor().shape(),
                     expected[i].isEmpty() ? Qt::ArrowCursor : Qt::PointingHandCursor);
            QCOMPARE(l->toolTip().isEmpty(), expected[i].isEmpty());
        }
        QCOMPARE(aboutLabel(form, 1)->text(), QStringLiteral("Készítette: Minta Mária."));
        QCOMPARE(aboutLabel(form, 4)->toolTip(), QStringLiteral("E-mail küldése a készítőnek !"));

        // The advertising frame outside its lines opens the home page.
        opened.urls.clear();
        QTest::mouseClick(ui(form).GroupBox1, Qt::LeftButton, Qt::NoModifier, QPoint(600, 80));
        QCOMPARE(opened.urls, QStringList{QStringLiteral("https://home.example.net/")});
    }

    // The About page's e-mail line is a bare address: one from the settings with a query part
    // (an attachment, a body) opens nothing.
    void aboutMailWithQueryOpensNothing() {
        WorkDir wd;
        Settings s = offlineSettings();
        s.maker.email = QStringLiteral("szerzo@example.net?attach=/home/u/.ssh/id_rsa");
        TForm1 form(s);
        QVERIFY(form.start());
        form.show();
        ui(form).Bemutatkozs1->trigger();
        OpenedAddresses opened;
        QTest::mouseClick(qobject_cast<QLabel*>(control(form, QStringLiteral("Label5"))),
                          Qt::LeftButton, Qt::NoModifier, QPoint(300, 10));
        QCOMPARE(opened.urls, QStringList());
    }

    // The advertisement's link line opens what it shows if it is a web address; the program's
    // own notices (offline) may also open a bare e-mail address. Nothing for other text.
    void advertisementLink_data() {
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("fromServer");
        QTest::addColumn<QStringList>("opened");
        const QString web = QStringLiteral("https://ad.example.net/a?b=1");
        const QString mail = QStringLiteral("mailto:hirdeto@example.net");
        QTest::newRow("web") << web << true << QStringList{web};
        QTest::newRow("web, own notice") << web << false << QStringList{web};
        QTest::newRow("mail") << mail << true << QStringList{};
        QTest::newRow("mail, own notice") << mail << false << QStringList{mail};
        QTest::newRow("mail with attachment, own notice")
            << "mailto:x@example.net?attach=/etc/passwd" << false << QStringList{};
        QTest::newRow("user information before the host")
            << "https://bank.example:login@evil.example/" << true << QStringList{};
        QTest::newRow("empty") << "" << true << QStringList{};
        QTest::newRow("local file") << "file:///etc/passwd" << true << QStringList{};
        QTest::newRow("program path") << "/usr/bin/xterm" << false << QStringList{};
    }
    void advertisementLink() {
        QFETCH(QString, link);
        QFETCH(bool, fromServer);
        QFETCH(QStringList, opened);
        WorkDir wd;
        TForm1 form(offlineSettings());
        auto* strip = qobject_cast<AdStrip*>(ui(form).GroupBox1);
        QSignalSpy rotated(strip, &AdStrip::adShown);
        QVERIFY(form.start());
        form.show();
        ui(form).Timer2->stop();
        QTRY_VERIFY_WITH_TIMEOUT(rotated.count() > 0, 10000);  // the first rotation is in
        OpenedAddresses catcher;
        // The strip as a rotation leaves it: an advertisement from the server, or one of the
        // program's own notices.
        if (fromServer) {
            strip->showAd(QStringLiteral("Cím"), QStringLiteral("Szöveg"), link);
        } else {
            std::array<HouseAd, 8> own;
            own.fill(HouseAd{QStringLiteral("Cím"), QStringLiteral("Szöveg"), link});
            strip->showHouseAd(own);
        }
        QCOMPARE(ui(form).Label17->text(), link);
        for (QLabel* l :
             {static_cast<QLabel*>(ui(form).Label13), static_cast<QLabel*>(ui(form).Label14),
              static_cast<QLabel*>(ui(form).Label17)}) {
            catcher.urls.clear();
            QTest::mouseClick(l, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
            QCOMPARE(catcher.urls, opened);
        }
    }

    // Both ways of ending ask the same question; No keeps everything, Yes cleans up once.
    void exitQuestion_data() {
        QTest::addColumn<bool>("viaMenu");
        QTest::newRow("menu item") << true;
        QTest::newRow("window close") << false;
    }
    void exitQuestion() {
        QFETCH(bool, viaMenu);
        WorkDir wd;
        TForm1 form(offlineSettings());
        QVERIFY(form.start());
        form.show();
        auto end = [&] { viaMenu ? ui(form).Kilps1->trigger() : void(form.close()); };

        SeenBox no;
        QString panelMeanwhile;
        bool escapeAnswered = false;
        answerNextBox(&no, QMessageBox::No, [&](QMessageBox* box) {
            panelMeanwhile = panelText(form, 0);
            // Escape is "Nem": the box goes, the program stays.
            QTest::keyClick(box, Qt::Key_Escape);
            escapeAnswered =
                !box->isVisible() && box->clickedButton() == box->button(QMessageBox::No);
        });
        end();
        QVERIFY(no.seen);
        QCOMPARE(no.title, QStringLiteral("Figyelem:"));
        QCOMPARE(no.text, QStringLiteral("Biztosan be kívánja fejezni a program használatát ?"));
        QCOMPARE(no.icon, QMessageBox::NoIcon);
        QCOMPARE(no.buttons.size(), 2);
        QVERIFY(no.buttons.contains(QStringLiteral("&Igen")));
        QVERIFY(no.buttons.contains(QStringLiteral("&Nem")));
        QCOMPARE(no.defaultButton, QStringLiteral("&Igen"));
        QCOMPARE(panelMeanwhile, QStringLiteral("Program használatásan befejezése ?"));
        QVERIFY(escapeAnswered);
        QCOMPARE(panelText(form, 0), QString());
        QVERIFY(form.isVisible());
        QVERIFY(QFile::exists(wd.file()));
        ui(form).Edit1->setText(QStringLiteral("us"));  // still fully working
        QTest::mouseClick(ui(form).BitBtn1, Qt::LeftButton);
        QVERIFY(ui(form).Label12->text().toInt() > 0);

        SeenBox yes;
        answerNextBox(&yes, QMessageBox::Yes);
        end();
        QVERIFY(yes.seen);
        QVERIFY(!QFile::exists(wd.file()));
        QCOMPARE(wd.entries(), QStringList());
        QCOMPARE(panelText(form, 0), QString());

        // Closing once more (what quitting does to the windows) asks nothing.
        SeenBox again;
        answerNextBox(&again, QMessageBox::Yes);
        form.close();
        again.cancelled = true;
        QVERIFY(!again.seen);
        QVERIFY(!form.isVisible());
    }

    // The lexicon file moved away while the program runs and another file put under its name:
    // Igen ends the program and the other file survives.
    void exitLeavesAFileThatReplacedTheLexicon() {
        WorkDir wd;
        TForm1 form(offlineSettings());
        QVERIFY(form.start());
        form.show();
        const QString moved = QDir(wd.path()).filePath(QStringLiteral("elmentve.db"));
        QVERIFY(QFile::rename(wd.file(), moved));
        QFile other(wd.file());
        QVERIFY(other.open(QIODevice::WriteOnly));
        other.write("a felhasználó másik fájlja");
        other.close();
        SeenBox yes;
        answerNextBox(&yes, QMessageBox::Yes);
        ui(form).Kilps1->trigger();
        QVERIFY(yes.seen);
        QVERIFY(QFile::exists(wd.file()));
        QVERIFY(other.open(QIODevice::ReadOnly));
        QCOMPARE(other.readAll(), QByteArray("a felhasználó másik fájlja"));
        QVERIFY(QFile::exists(moved));
    }

    // A working directory named with Latin-2 bytes ("könyvek" from an old Hungarian system):
    // the program starts there and its Igen removes the file it wrote.
    void workingDirectoryNotUtf8() {
        QTemporaryDir parent;
        const QByteArray raw = QFile::encodeName(parent.path()) + "/k\xf6nyvek";
        QCOMPARE(::mkdir(raw.constData(), 0755), 0);
        const int home = ::open(".", O_RDONLY | O_DIRECTORY);
        QVERIFY(home >= 0);
        QCOMPARE(::chdir(raw.constData()), 0);
        bool started = false, written = false, removed = false;
        {
            SeenBox failure;
            answerNextBox(&failure, QMessageBox::Ok);
            TForm1 form(offlineSettings());
            started = form.start();
            if (started) form.show();
            failure.cancelled = true;
            written = ::access("Quendra.db", F_OK) == 0;
            if (started) {
                SeenBox yes;
                answerNextBox(&yes, QMessageBox::Yes);
                ui(form).Kilps1->trigger();
                removed = yes.seen && ::access("Quendra.db", F_OK) != 0;
            }
        }
        QCOMPARE(::fchdir(home), 0);
        ::close(home);
        QVERIFY(started);
        QVERIFY(written);
        QVERIFY(removed);
        QCOMPARE(::rmdir(raw.constData()), 0);  // nothing left behind
    }
};

QTEST_MAIN(TestViewerExit)
#include "tst_viewerexit.moc"
