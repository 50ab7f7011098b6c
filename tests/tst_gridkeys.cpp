// Every key rule the README gives for the lexicon grid, sent with QTest::keyClick to the real
// main window offscreen: where the current cell goes, which control takes the keys, which page
// shows, whether the viewer opens, and that the grid never scrolls sideways on its own.
#include <QApplication>
#include <QHeaderView>
#include <QMenuBar>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTest>

#include "testsupport.h"
#include "tform1.h"

namespace {

// The viewer opened by a key runs modally: the next one that shows is noted and closed with
// Escape, as the README says.
struct SeenViewer {
    bool seen = false;
    bool closedByEscape = false;
};
void closeNextViewer(SeenViewer* seen, int triesLeft = 300) {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || modal->objectName() != QStringLiteral("Form2")) {
        if (triesLeft > 0)
            QTimer::singleShot(10, [seen, triesLeft] { closeNextViewer(seen, triesLeft - 1); });
        return;
    }
    seen->seen = true;
    QTest::keyClick(modal->focusWidget() ? modal->focusWidget() : modal, Qt::Key_Escape);
    seen->closedByEscape = !modal->isVisible();
    if (modal->isVisible()) modal->hide();
}

enum class Focus { Grid, NotGrid, SearchBox };

}  // namespace

Q_DECLARE_METATYPE(Qt::KeyboardModifiers)
Q_DECLARE_METATYPE(Focus)

class TestGridKeys : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void keys_data() {
        QTest::addColumn<QPoint>("start");  // (column, row) made current first; row -1: the last
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("mods");
        QTest::addColumn<QPoint>("expected");  // (column, row); row -1: the last; -2: unchanged
        QTest::addColumn<Focus>("focus");
        QTest::addColumn<int>("page");
        const Qt::KeyboardModifiers none = Qt::NoModifier;
        const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
        const Qt::KeyboardModifiers shift = Qt::ShiftModifier;
        const auto G = Focus::Grid;
        QTest::newRow("Down") << QPoint(0, 5) << int(Qt::Key_Down) << none << QPoint(0, 6) << G
                              << 0;
        QTest::newRow("Up") << QPoint(0, 5) << int(Qt::Key_Up) << none << QPoint(0, 4) << G << 0;
        QTest::newRow("Right to the meaning")
            << QPoint(0, 5) << int(Qt::Key_Right) << none << QPoint(1, 5) << G << 0;
        QTest::newRow("Left to the term")
            << QPoint(1, 5) << int(Qt::Key_Left) << none << QPoint(0, 5) << G << 0;
        QTest::newRow("Home: first entry, term")
            << QPoint(1, 40) << int(Qt::Key_Home) << none << QPoint(0, 0) << G << 0;
        QTest::newRow("End: last entry, term")
            << QPoint(1, 40) << int(Qt::Key_End) << none << QPoint(0, -1) << G << 0;
        QTest::newRow("Ctrl+Home")
            << QPoint(1, 40) << int(Qt::Key_Home) << ctrl << QPoint(0, 0) << G << 0;
        QTest::newRow("Ctrl+End") << QPoint(1, 40) << int(Qt::Key_End) << ctrl << QPoint(0, -1) << G
                                  << 0;
        QTest::newRow("End from the term")
            << QPoint(0, 3) << int(Qt::Key_End) << none << QPoint(0, -1) << G << 0;
        QTest::newRow("Tab to the next cell")
            << QPoint(0, 5) << int(Qt::Key_Tab) << none << QPoint(1, 5) << G << 0;
        QTest::newRow("Tab to the next row")
            << QPoint(1, 5) << int(Qt::Key_Tab) << none << QPoint(0, 6) << G << 0;
        QTest::newRow("Shift+Tab back")
            << QPoint(1, 5) << int(Qt::Key_Backtab) << shift << QPoint(0, 5) << G << 0;
        QTest::newRow("Ctrl+Tab leaves the grid")
            << QPoint(0, 5) << int(Qt::Key_Tab) << ctrl << QPoint(0, -2) << Focus::NotGrid << 0;
        QTest::newRow("Ctrl+Shift+Tab leaves the grid")
            << QPoint(0, 5) << int(Qt::Key_Backtab) << (ctrl | shift) << QPoint(0, -2)
            << Focus::NotGrid << 0;
        QTest::newRow("Ctrl+PgDn: search page, search box")
            << QPoint(0, 5) << int(Qt::Key_PageDown) << ctrl << QPoint(0, -2) << Focus::SearchBox
            << 1;
        QTest::newRow("Ctrl+PgUp: about page")
            << QPoint(0, 5) << int(Qt::Key_PageUp) << ctrl << QPoint(0, -2) << Focus::NotGrid << 2;
    }
    void keys() {
        QFETCH(QPoint, start);
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, mods);
        QFETCH(QPoint, expected);
        QFETCH(Focus, focus);
        QFETCH(int, page);
        ShownWindow window;
        QVERIFY(window.ready());
        TForm1& form = window.form;
        QTableView* grid = ui(form).DBGrid1;
        const int last = grid->model()->rowCount() - 1;
        grid->setFocus();
        grid->setCurrentIndex(grid->model()->index(start.y() < 0 ? last : start.y(), start.x()));
        QTRY_VERIFY(grid->hasFocus());
        const QModelIndex before = grid->currentIndex();
        QTest::keyClick(grid, Qt::Key(key), mods);
        const int row = expected.y() == -1   ? last
                        : expected.y() == -2 ? before.row()
                                             : expected.y();
        QCOMPARE(grid->currentIndex().row(), row);
        QCOMPARE(grid->currentIndex().column(),
                 expected.y() == -2 ? before.column() : expected.x());
        QCOMPARE(ui(form).PageControl1->currentIndex(), page);
        QWidget* has = QApplication::focusWidget();
        if (focus == Focus::Grid) QCOMPARE(has, static_cast<QWidget*>(grid));
        if (focus == Focus::NotGrid) QVERIFY(has != grid && !grid->isAncestorOf(has));
        if (focus == Focus::SearchBox) QCOMPARE(has, static_cast<QWidget*>(ui(form).Edit1));
        // Whatever the key, the grid did not scroll sideways: the terms are in view.
        QCOMPARE(grid->horizontalScrollBar()->value(), 0);
        QCOMPARE(grid->horizontalHeader()->offset(), 0);
    }

    void pageKeysMoveByAScreen() {
        ShownWindow window;
        QVERIFY(window.ready());
        TForm1& form = window.form;
        QTableView* grid = ui(form).DBGrid1;
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_PageDown);
        const int down = grid->currentIndex().row();
        QVERIFY2(down > 10, qPrintable(QString::number(down)));
        QTest::keyClick(grid, Qt::Key_PageDown);
        QVERIFY(grid->currentIndex().row() > down);
        QTest::keyClick(grid, Qt::Key_PageUp);
        QCOMPARE(grid->currentIndex().row(), down);
        QCOMPARE(grid->currentIndex().column(), 0);
    }

    void enterOpensTheViewerAndEscapeClosesIt_data() {
        QTest::addColumn<int>("key");
        QTest::newRow("Return") << int(Qt::Key_Return);
        QTest::newRow("Enter") << int(Qt::Key_Enter);
    }
    void enterOpensTheViewerAndEscapeClosesIt() {
        QFETCH(int, key);
        ShownWindow window;
        QVERIFY(window.ready());
        TForm1& form = window.form;
        QTableView* grid = ui(form).DBGrid1;
        grid->setFocus();
        grid->setCurrentIndex(grid->model()->index(7, 1));
        SeenViewer seen;
        closeNextViewer(&seen);
        QTest::keyClick(grid, Qt::Key(key));
        QVERIFY(seen.seen);
        QVERIFY(seen.closedByEscape);
        auto* viewer = control(form, QStringLiteral("Form2"));
        QVERIFY(viewer);
        auto* heading = viewer->findChild<QLabel*>(QStringLiteral("Panel1"));
        QVERIFY(heading);
        QCOMPARE(heading->text(), grid->model()->index(7, 0).data().toString());
    }

    // After "Nincs találat" the grid is empty: Enter and a double click open nothing.
    void anEmptyGridOpensNothing() {
        ShownWindow window;
        QVERIFY(window.ready());
        TForm1& form = window.form;
        ui(form).Edit1->setText(QStringLiteral("qqzzxx nincs ilyen"));
        QTest::mouseClick(ui(form).BitBtn1, Qt::LeftButton);
        QTableView* grid = ui(form).DBGrid1;
        QCOMPARE(grid->model()->rowCount(), 0);
        SeenViewer seen;
        closeNextViewer(&seen, 40);
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_Return);
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, QPoint(50, 20));
        QTest::qWait(500);
        QVERIFY(!seen.seen);
        auto* viewer = qobject_cast<QWidget*>(control(form, QStringLiteral("Form2")));
        QVERIFY(!viewer || !viewer->isVisible());
    }

    // Alt+L and F10 open the menu; its items answer to L, K, B and I.
    void menuKeys_data() {
        QTest::addColumn<int>("opener");
        QTest::addColumn<Qt::KeyboardModifiers>("openerMods");
        QTest::addColumn<int>("item");
        QTest::addColumn<int>("page");
        QTest::newRow("Alt+L, K") << int(Qt::Key_L) << Qt::KeyboardModifiers(Qt::AltModifier)
                                  << int(Qt::Key_K) << 1;
        QTest::newRow("F10, B") << int(Qt::Key_F10) << Qt::KeyboardModifiers() << int(Qt::Key_B)
                                << 2;
        QTest::newRow("F10, K, then Alt+L, L")
            << int(Qt::Key_F10) << Qt::KeyboardModifiers() << int(Qt::Key_L) << 0;
    }
    void menuKeys() {
        QFETCH(int, opener);
        QFETCH(Qt::KeyboardModifiers, openerMods);
        QFETCH(int, item);
        QFETCH(int, page);
        ShownWindow window;
        QVERIFY(window.ready());
        TForm1& form = window.form;
        QApplication::setActiveWindow(&form);
        ui(form).PageControl1->setCurrentIndex(page == 0 ? 1 : 0);
        QMenu* menu = ui(form).Lehetsgek1;
        QTest::keyClick(&form, Qt::Key(opener), openerMods);
        if (!menu->isVisible()) QTest::keyClick(form.menuBar(), Qt::Key_Down);
        QTRY_VERIFY(menu->isVisible());
        QTest::keyClick(menu, Qt::Key(item));
        QTRY_VERIFY(!menu->isVisible());
        QTRY_COMPARE(ui(form).PageControl1->currentIndex(), page);
    }

    void menuExitAsksFirst() {
        ShownWindow window;
        QVERIFY(window.ready());
        TForm1& form = window.form;
        QApplication::setActiveWindow(&form);
        SeenBox box;
        answerNextBox(&box, QMessageBox::No);
        QTest::keyClick(&form, Qt::Key_L, Qt::AltModifier);
        QMenu* menu = ui(form).Lehetsgek1;
        if (!menu->isVisible()) QTest::keyClick(form.menuBar(), Qt::Key_Down);
        QTRY_VERIFY(menu->isVisible());
        QTest::keyClick(menu, Qt::Key_I);
        QTRY_VERIFY(box.seen);
        QVERIFY(form.isVisible());
    }
};

QTEST_MAIN(TestGridKeys)
#include "tst_gridkeys.moc"
