// The main window made for reading, offscreen: the term column in view, a window that can grow
// and remembers its size, zoom, copying, and the smaller faults of the search page and the exit.
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDateTime>
#include <QFileInfo>
#include <QHeaderView>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSettings>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTest>
#include <QWheelEvent>

#include "exitquestion.h"
#include "testsupport.h"
#include "tform1.h"

namespace {

const QString kDash = QStringLiteral(" \u2014 ");

QString userFile() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/quendra/quendra.conf");
}

// Runs fn with the next modal viewer up, then closes it.
void withNextViewer(std::function<void(QWidget*)> fn, int triesLeft = 300) {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || modal->objectName() != QStringLiteral("Form2")) {
        if (triesLeft > 0)
            QTimer::singleShot(10, [fn, triesLeft] { withNextViewer(fn, triesLeft - 1); });
        return;
    }
    fn(modal);
    modal->hide();
}

QWidget* widget(const QObject& root, const char* name) {
    return qobject_cast<QWidget*>(control(root, QLatin1String(name)));
}

}  // namespace

class TestReadingWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { QFile::remove(userFile()); }

    // A click on a meaning cell does not scroll the grid sideways; scrolled sideways by hand, the
    // terms stay in view in the frozen column, lined up with their rows.
    void theTermsStayInView() {
        ShownWindow window;
        QVERIFY(window.ready());
        TForm1& form = window.form;
        QTableView* grid = ui(form).DBGrid1;
        const QRect meaning = grid->visualRect(grid->model()->index(3, 1));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, meaning.center());
        QCOMPARE(grid->currentIndex(), grid->model()->index(3, 1));
        QCOMPARE(grid->horizontalScrollBar()->value(), 0);
        // No frozen column in sight while the terms are.
        auto* terms = form.findChild<QTableView*>(QStringLiteral("DBGrid1Terms"));
        QVERIFY(!terms || !terms->isVisible());
        grid->horizontalScrollBar()->setValue(grid->horizontalScrollBar()->maximum());
        QVERIFY(grid->horizontalScrollBar()->value() > 0);
        terms = qobject_cast<QTableView*>(widget(form, "DBGrid1Terms"));
        QVERIFY(terms->isVisible());
        QCOMPARE(terms->mapTo(grid, QPoint(0, 0)).x(),
                 grid->viewport()->mapTo(grid, QPoint(0, 0)).x());
        QCOMPARE(terms->columnWidth(0), grid->columnWidth(0));
        QTest::keyClick(grid, Qt::Key_PageDown);
        const int row = grid->currentIndex().row();
        QCOMPARE(terms->rowAt(terms->visualRect(terms->model()->index(row, 0)).center().y()), row);
        QCOMPARE(terms->verticalScrollBar()->value(), grid->verticalScrollBar()->value());
        QCOMPARE(terms->selectionModel(), grid->selectionModel());
        // A double click on the frozen column views its entry.
        bool viewed = false;
        withNextViewer([&](QWidget*) { viewed = true; });
        QTest::mouseDClick(terms->viewport(), Qt::LeftButton, {},
                           terms->visualRect(terms->model()->index(row, 0)).center());
        QVERIFY(viewed);
        // The wheel over the frozen column scrolls the grid, and with Ctrl zooms it.
        const auto wheelOverTerms = [terms](Qt::KeyboardModifiers mods) {
            const QPointF at(10, 40);
            QWheelEvent wheel(at, terms->viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120),
                              Qt::NoButton, mods, Qt::NoScrollPhase, false);
            QApplication::sendEvent(terms->viewport(), &wheel);
        };
        const int top = grid->verticalScrollBar()->value();
        wheelOverTerms(Qt::NoModifier);
        QVERIFY(grid->verticalScrollBar()->value() > top);
        QCOMPARE(terms->verticalScrollBar()->value(), grid->verticalScrollBar()->value());
        const int font0 = grid->font().pixelSize();
        wheelOverTerms(Qt::ControlModifier);
        QVERIFY(grid->font().pixelSize() < font0);
    }

    void theWindowGrowsAndShrinks() {
        ShownWindow window;
        QVERIFY(window.ready());
        TForm1& form = window.form;
        // At first exactly the drawn size.
        QCOMPARE(form.centralWidget()->size() + QSize(0, 19), QSize(702, 663));
        QVERIFY(form.windowFlags() & Qt::WindowMaximizeButtonHint);
        QVERIFY(form.maximumSize().height() > 1000);
        QTableView* grid = ui(form).DBGrid1;
        const QSize grid0 = grid->size();
        const QSize strip0 = ui(form).GroupBox1->size();
        form.resize(form.size() + QSize(300, 200));
        QTRY_COMPARE(grid->size(), grid0 + QSize(300, 200));
        QCOMPARE(ui(form).GroupBox1->size(), strip0 + QSize(300, 0));
        // Shrunk as far as it goes, every control of the search page is still on the page.
        form.resize(702, 300);
        ui(form).PageControl1->setCurrentIndex(1);
        QWidget* sheet = widget(form, "TabSheet2");
        QTRY_VERIFY(form.height() < 600);
        QRect taken;
        for (QWidget* w : sheet->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            QVERIFY2(sheet->rect().contains(w->geometry()), qPrintable(w->objectName()));
            QVERIFY2(!taken.intersects(w->geometry()) || w->y() == taken.y(),
                     qPrintable(w->objectName()));
            taken = w->geometry();
        }
    }

    void theSizeIsRememberedForTheUser() {
        {
            ShownWindow window;
            QVERIFY(window.ready());
            TForm1& form = window.form;
            // A drag sends many sizes: none is written while the window is still moving.
            for (int w = 720; w <= 760; w += 4) form.resize(w, 520);
            QTRY_COMPARE(form.size(), QSize(760, 520));
            QVERIFY(!QFile::exists(userFile()));
        }
        QVERIFY(QFile::exists(userFile()));
        QSettings place(userFile(), QSettings::IniFormat);
        QCOMPARE(place.value(QStringLiteral("window/size")).toSize(), QSize(760, 520));
        {
            WorkDir wd;
            TForm1 form(offlineSettings());
            QVERIFY(form.start());
            form.show();
            QCOMPARE(form.size(), QSize(760, 520));
            // Neither the working directory nor the settings file given to the program holds it.
            QCOMPARE(wd.entries().filter(QStringLiteral(".conf")), QStringList());
            form.showMaximized();
            QTRY_VERIFY(form.isMaximized());
        }
        QSettings again(userFile(), QSettings::IniFormat);
        QCOMPARE(again.value(QStringLiteral("window/maximised")).toBool(), true);
        QCOMPARE(again.value(QStringLiteral("window/size")).toSize(), QSize(760, 520));
    }

    // A start that changes nothing the user would see writes nothing: not at start-up, not when
    // the window comes to rest, not at the end.
    void anUnchangedWindowWritesNothing() {
        {
            QSettings place(userFile(), QSettings::IniFormat);
            place.setValue(QStringLiteral("window/size"), QSize(760, 520));
        }
        const QDateTime old = QDateTime::currentDateTimeUtc().addDays(-3);
        {
            QFile file(userFile());
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.setFileTime(old, QFileDevice::FileModificationTime));
        }
        {
            ShownWindow window;
            QVERIFY(window.ready());
            QCOMPARE(window.form.size(), QSize(760, 520));
            QTest::qWait(1500);
        }
        QCOMPARE(QFileInfo(userFile()).lastModified().toUTC(), old);
        // The first start of all, at the drawn size, writes no file either.
        QVERIFY(QFile::remove(userFile()));
        {
            ShownWindow window;
            QVERIFY(window.ready());
            QTest::qWait(1500);
        }
        QVERIFY(!QFile::exists(userFile()));
    }

    void zoomGrowsTheTextAndTheRows() {
        ShownWindow window;
        QVERIFY(window.ready());
        TForm1& form = window.form;
        QTableView* grid = ui(form).DBGrid1;
        grid->setFocus();
        const int font0 = grid->font().pixelSize();
        const int row0 = grid->rowHeight(0);
        QTest::keyClick(grid, Qt::Key_Plus, Qt::ControlModifier);
        QVERIFY(grid->font().pixelSize() > font0);
        QVERIFY(grid->rowHeight(0) > row0);
        for (int i = 0; i < 20; ++i) QTest::keyClick(grid, Qt::Key_Plus, Qt::ControlModifier);
        QCOMPARE(grid->font().pixelSize(), (font0 * 250 + 50) / 100);
        QCOMPARE(QSettings(userFile(), QSettings::IniFormat).value("reading/zoom").toInt(), 250);
        for (int i = 0; i < 20; ++i) QTest::keyClick(grid, Qt::Key_Minus, Qt::ControlModifier);
        QCOMPARE(grid->font().pixelSize(), (font0 * 80 + 50) / 100);
        QTest::keyClick(grid, Qt::Key_0, Qt::ControlModifier);
        QCOMPARE(grid->font().pixelSize(), font0);
        QCOMPARE(grid->rowHeight(0), row0);
        // Ctrl and the wheel over the rows.
        QWheelEvent wheel(QPointF(50, 50), grid->viewport()->mapToGlobal(QPointF(50, 50)), QPoint(),
                          QPoint(0, 120), Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase,
                          false);
        QApplication::sendEvent(grid->viewport(), &wheel);
        QVERIFY(grid->font().pixelSize() > font0);
        const int zoomed = grid->font().pixelSize();
        // The viewer's text follows, and a new window starts at the remembered zoom.
        int memo = 0;
        withNextViewer([&](QWidget* viewer) {
            memo = viewer->findChild<QPlainTextEdit*>(QStringLiteral("Memo1"))->font().pixelSize();
        });
        QTest::keyClick(grid, Qt::Key_Return);
        QVERIFY2(memo > 15, qPrintable(QString::number(memo)));
        // Built only, not started: the first window still holds this directory's lexicon.
        TForm1 second(offlineSettings());
        QCOMPARE(ui(second).DBGrid1->font().pixelSize(), zoomed);
    }

    void copyTakesWholeEntries() {
        ShownWindow window;
        QVERIFY(window.ready());
        TForm1& form = window.form;
        QTableView* grid = ui(form).DBGrid1;
        grid->setFocus();
        grid->setCurrentIndex(grid->model()->index(4, 1));
        QApplication::clipboard()->clear();
        QTest::keyClick(grid, Qt::Key_C, Qt::ControlModifier);
        const QString term = grid->model()->index(4, 0).data().toString();
        const QString meaning = grid->model()->index(4, 1).data().toString();
        const QMimeData* data = QApplication::clipboard()->mimeData();
        QCOMPARE(data->text(), term + kDash + meaning);
        QVERIFY2(data->html().contains(QStringLiteral("<b>") + term.toHtmlEscaped() +
                                       QStringLiteral("</b>") + kDash),
                 qPrintable(data->html()));
        // The context menu's two items.
        QStringList items;
        for (QAction* a : grid->actions()) items << a->text();
        QCOMPARE(items, (QStringList{QStringLiteral("Másolás"), QStringLiteral("Megtekintés")}));
        QCOMPARE(grid->contextMenuPolicy(), Qt::ActionsContextMenu);
        grid->setCurrentIndex(grid->model()->index(9, 0));
        QString heading;
        withNextViewer([&](QWidget* viewer) {
            heading = viewer->findChild<QLabel*>(QStringLiteral("Panel1"))->text();
            // In the viewer, Ctrl+C without a selection takes the whole entry.
            QApplication::clipboard()->clear();
            auto* memo = viewer->findChild<QPlainTextEdit*>(QStringLiteral("Memo1"));
            QTest::keyClick(memo, Qt::Key_C, Qt::ControlModifier);
        });
        grid->actions().at(1)->trigger();
        QCOMPARE(heading, grid->model()->index(9, 0).data().toString());
        QCOMPARE(QApplication::clipboard()->text(),
                 heading + kDash + grid->model()->index(9, 1).data().toString());
    }

    void pastedBreaksAreDropped_data() {
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QString>("kept");
        QTest::newRow("line end") << QStringLiteral("a priori\n") << QStringLiteral("a priori");
        QTest::newRow("Windows line end")
            << QStringLiteral("a priori\r\n") << QStringLiteral("a priori");
        QTest::newRow("tab and break inside")
            << QStringLiteral("ab\tovo\nx") << QStringLiteral("abovox");
        QTest::newRow("nothing to drop") << QStringLiteral("élet") << QStringLiteral("élet");
    }
    void pastedBreaksAreDropped() {
        QFETCH(QString, pasted);
        QFETCH(QString, kept);
        ShownWindow window;
        QVERIFY(window.ready());
        TForm1& form = window.form;
        ui(form).Edit1->setFocus();
        QApplication::clipboard()->setText(pasted);
        QTest::keyClick(ui(form).Edit1, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(ui(form).Edit1->text(), kept);
        QCOMPARE(ui(form).Edit1->cursorPosition(), int(kept.size()));
    }

    // Back in the search box by key or menu, typing replaces the old text.
    void comingBackSelectsTheOldText() {
        ShownWindow window;
        QVERIFY(window.ready());
        TForm1& form = window.form;
        QApplication::setActiveWindow(&form);
        QLineEdit* box = ui(form).Edit1;
        box->setFocus();
        QTest::keyClicks(box, QStringLiteral("vita"));
        QTest::keyClick(box, Qt::Key_Return);
        QTRY_VERIFY(!box->hasFocus());
        ui(form).Keress1->trigger();
        QTRY_VERIFY(box->hasFocus());
        QTRY_COMPARE(box->selectedText(), QStringLiteral("vita"));
        QTest::keyClicks(box, QStringLiteral("ars"));
        QCOMPARE(box->text(), QStringLiteral("ars"));
    }

    void escapeAtTheExitQuestionIsNo() {
        QWidget parent;
        parent.show();
        bool asked = false;
        QTimer::singleShot(0, [&] {
            QTRY_VERIFY(qobject_cast<QMessageBox*>(QApplication::activeModalWidget()));
            asked = true;
            QTest::keyClick(QApplication::activeModalWidget(), Qt::Key_Escape);
        });
        QCOMPARE(ExitQuestion::confirm(&parent), false);
        QVERIFY(asked);
    }

    // The offer stands also when the forgiving search finds more than the written one.
    void theOfferStandsWhenForgivingFindsMore() {
        ShownWindow window;
        QVERIFY(window.ready());
        TForm1& form = window.form;
        auto* tick = qobject_cast<QCheckBox*>(widget(form, "CheckBox1"));
        tick->setChecked(true);
        ui(form).Edit1->setText(QStringLiteral("ÉLET"));
        QTest::mouseClick(ui(form).BitBtn1, Qt::LeftButton);
        const qint64 forgiving = ui(form).Label12->text().toLongLong();
        tick->setChecked(false);
        QTest::mouseClick(ui(form).BitBtn1, Qt::LeftButton);
        const qint64 written = ui(form).Label12->text().toLongLong();
        QVERIFY2(written > 0 && forgiving > written,
                 qPrintable(QStringLiteral("%1 %2").arg(written).arg(forgiving)));
        auto* count = qobject_cast<QLabel*>(widget(form, "ResultCount"));
        auto* offer = qobject_cast<QPushButton*>(widget(form, "ForgivingOffer"));
        QVERIFY(count->isVisible());
        QCOMPARE(count->text(), QStringLiteral("Találatok száma: %1").arg(written));
        QVERIFY(offer->isVisible());
        QCOMPARE(offer->text(), QStringLiteral("ékezet és kis/nagybetű nélkül: %1").arg(forgiving));
        // The grid keeps the keyboard after a search with hits.
        QVERIFY(ui(form).DBGrid1->hasFocus());
        QTest::mouseClick(offer, Qt::LeftButton);
        QCOMPARE(ui(form).Label12->text().toLongLong(), forgiving);
        QVERIFY(tick->isChecked());
        QVERIFY(!offer->isVisible());
        // Nothing more to offer: a forgiving search, or a written one that finds as much.
        tick->setChecked(false);
        ui(form).Edit1->setText(QStringLiteral("zzqx"));
        QTest::mouseClick(ui(form).BitBtn1, Qt::LeftButton);
        QVERIFY(!offer->isVisible());
    }

    void theResetButtonNamesItsOwnAction() {
        WorkDir wd;
        TForm1 form(offlineSettings());
        QVERIFY(form.start());
        QCOMPARE(ui(form).BitBtn2->statusTip(), QStringLiteral("Korábbi keresés törlése !"));
        QCOMPARE(ui(form).BitBtn1->statusTip(), QStringLiteral("Keresés indítása !"));
    }
};

QTEST_MAIN(TestReadingWindow)
#include "tst_readingwindow.moc"
