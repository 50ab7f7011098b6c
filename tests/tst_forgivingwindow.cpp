// The forgiving mode in the real main window, offscreen: the check box, the line under the grid
// with its offer, and the marks the grid and the viewer paint.
#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "highlightdelegate.h"
#include "lexiconmodel.h"
#include "testsupport.h"
#include "tform1.h"
#include "tform2.h"

namespace {

// What a status bar panel shows (0: hints, 1: clock).
QString panelText(const TForm1& form, int panel) {
    return form.findChild<QLabel*>(QStringLiteral("StatusPanel%1").arg(panel))->text();
}

// The fold as the user expects it, from Qt alone: decomposed, marks dropped, lower case.
QString referenceFold(const QString& s) {
    QString out;
    for (const QChar c : s.normalized(QString::NormalizationForm_D))
        if (c.category() != QChar::Mark_NonSpacing &&
            c.category() != QChar::Mark_SpacingCombining && c.category() != QChar::Mark_Enclosing)
            out += c;
    return out.toLower();
}

// Hits of a plain text (no wildcards) in the shipped lexicon, written or forgiving.
int expectedHits(const QString& text, bool forgiving) {
    int n = 0;
    const QString needle = referenceFold(text.trimmed());
    for (const auto& e : shippedEntries()) {
        const bool hit =
            forgiving ? (referenceFold(e.first).contains(needle) ||
                         referenceFold(e.second).contains(needle))
                      : (containsLikeSqlite(e.first, text) || containsLikeSqlite(e.second, text));
        if (hit) ++n;
    }
    return n;
}

QCheckBox* modeBox(const TForm1& form) {
    return form.findChild<QCheckBox*>(QStringLiteral("CheckBox1"));
}
QLabel* countLine(const TForm1& form) {
    return form.findChild<QLabel*>(QStringLiteral("ResultCount"));
}
QPushButton* offer(const TForm1& form) {
    return form.findChild<QPushButton*>(QStringLiteral("ForgivingOffer"));
}

void search(TForm1& form, const QString& text, bool forgiving) {
    ui(form).PageControl1->setCurrentIndex(1);
    modeBox(form)->setChecked(forgiving);
    ui(form).Edit1->setText(text);
    QTest::mouseClick(ui(form).BitBtn1, Qt::LeftButton);
}

int highlightPixels(QWidget* w) {
    const QImage img = w->grab().toImage().convertToFormat(QImage::Format_RGB32);
    int n = 0;
    const QRgb mark = HighlightDelegate::kColour.rgb();
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixel(x, y) == mark) ++n;
    return n;
}

}  // namespace

class TestForgivingWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void checkBoxStartsUncheckedWithItsHint() {
        ShownWindow window;
        QVERIFY(window.ready());
        TForm1& form = window.form;
        QCheckBox* box = modeBox(form);
        QVERIFY(box);
        QCOMPARE(box->text(), QStringLiteral("Ékezet és kis/nagybetű nélkül"));
        QVERIFY(!box->isChecked());
        // Between the search box and the search button, on the search page.
        QCOMPARE(box->parentWidget(), ui(form).Edit1->parentWidget());
        QVERIFY(box->geometry().top() >= ui(form).Edit1->geometry().bottom());
        QVERIFY(box->geometry().bottom() < ui(form).BitBtn1->geometry().top());
        QVERIFY(!countLine(form)->isVisible());  // the full list needs no result line
        ui(form).PageControl1->setCurrentIndex(1);
        QTest::mouseMove(box, QPoint(5, 5));
        QTRY_COMPARE(panelText(form, 0), QStringLiteral("Keresés ékezet és kis/nagybetű nélkül !"));
    }

    void resultLine_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("forgiving");
        QTest::newRow("written, hits") << QStringLiteral("középkor") << false;
        QTest::newRow("written, none, forgiving finds some")
            << QStringLiteral("kozepkori") << false;
        QTest::newRow("written capitals, none, forgiving finds some")
            << QStringLiteral("KÖZÉPKORI") << false;
        QTest::newRow("written, none anywhere") << QStringLiteral("qqqxqqq") << false;
        QTest::newRow("forgiving, hits") << QStringLiteral("  KOZEPKORI ") << true;
        QTest::newRow("forgiving, none") << QStringLiteral("qqqxqqq") << true;
    }
    // A search from the command line (a first start with a text, or one a second start hands
    // over) opens the window on its hits, in the mode asked for, before the window is shown.
    void commandLineSearch() {
        WorkDir wd;
        TForm1 form(offlineSettings());
        QVERIFY(form.start());
        const QString text = QStringLiteral("KÖZÉPKORI");
        for (const bool forgiving : {true, false}) {
            form.searchFor(text, forgiving);
            form.show();
            const int hits = expectedHits(text, forgiving);
            QCOMPARE(ui(form).Edit1->text(), text);
            QCOMPARE(modeBox(form)->isChecked(), forgiving);
            QCOMPARE(ui(form).PageControl1->currentIndex(), 0);
            QCOMPARE(ui(form).Label12->text(), QString::number(hits));
            QCOMPARE(ui(form).DBGrid1->model()->rowCount(), hits);
        }
        QVERIFY(expectedHits(text, true) > expectedHits(text, false));
    }

    void resultLine() {
        QFETCH(QString, text);
        QFETCH(bool, forgiving);
        ShownWindow window;
        QVERIFY(window.ready());
        TForm1& form = window.form;
        search(form, text, forgiving);
        const int hits = expectedHits(text, forgiving);
        const int forgivingHits = expectedHits(text, true);
        QCOMPARE(ui(form).Label12->text(), QString::number(hits));
        QCOMPARE(ui(form).PageControl1->currentIndex(), 0);
        const bool offered = !forgiving && hits == 0 && forgivingHits > 0;
        QCOMPARE(offer(form)->isVisible(), offered);
        QCOMPARE(countLine(form)->isVisible(), !offered);
        if (offered) {
            QCOMPARE(offer(form)->text(),
                     QStringLiteral("Nincs találat; ékezet és kis/nagybetű nélkül: %1")
                         .arg(forgivingHits));
            QCOMPARE(form.focusWidget(), offer(form));
        } else if (hits == 0) {
            QCOMPARE(countLine(form)->text(), QStringLiteral("Nincs találat"));
        } else {
            QCOMPARE(countLine(form)->text(), QStringLiteral("Találatok száma: %1").arg(hits));
        }

        // Reset: the full list, no result line, no marks; the mode stays as the user set it.
        ui(form).PageControl1->setCurrentIndex(1);
        QTest::mouseClick(ui(form).BitBtn2, Qt::LeftButton);
        QCOMPARE(ui(form).Label12->text(), QString::number(shippedEntries().size()));
        QVERIFY(!countLine(form)->isVisible());
        QVERIFY(!offer(form)->isVisible());
        QCOMPARE(modeBox(form)->isChecked(), forgiving);
        QVERIFY(qobject_cast<HighlightDelegate*>(ui(form).DBGrid1->itemDelegate())
                    ->spansFor(ui(form).DBGrid1->model()->index(0, 0))
                    .isEmpty());
    }

    void offerRunsTheForgivingSearch_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("click") << "click";
        QTest::newRow("Enter") << "Enter";
        QTest::newRow("Space") << "Space";
    }
    void offerRunsTheForgivingSearch() {
        QFETCH(QString, how);
        ShownWindow window;
        QVERIFY(window.ready());
        TForm1& form = window.form;
        search(form, QStringLiteral("kozepkori"), false);
        QVERIFY(offer(form)->isVisible());
        if (how == "click")
            QTest::mouseClick(offer(form), Qt::LeftButton);
        else
            QTest::keyClick(offer(form), how == "Enter" ? Qt::Key_Return : Qt::Key_Space);
        const int hits = expectedHits(QStringLiteral("kozepkori"), true);
        QVERIFY(hits > 0);
        QVERIFY(modeBox(form)->isChecked());
        QCOMPARE(ui(form).Label12->text(), QString::number(hits));
        QCOMPARE(countLine(form)->text(), QStringLiteral("Találatok száma: %1").arg(hits));
        QVERIFY(!offer(form)->isVisible());
        QCOMPARE(ui(form).Edit1->text(), QStringLiteral("kozepkori"));
    }

    // The delegate marks what the search matched, in both modes, and paints it.
    void gridMarksTheMatchedParts_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("forgiving");
        QTest::newRow("written") << QStringLiteral("középkor") << false;
        QTest::newRow("forgiving") << QStringLiteral("KOZEPKOR") << true;
    }
    void gridMarksTheMatchedParts() {
        QFETCH(QString, text);
        QFETCH(bool, forgiving);
        ShownWindow window;
        QVERIFY(window.ready());
        TForm1& form = window.form;
        QTableView* grid = ui(form).DBGrid1;
        QCOMPARE(highlightPixels(grid->viewport()), 0);
        search(form, text, forgiving);
        QVERIFY(grid->model()->rowCount() > 0);
        const HighlightDelegate* marks =
            qobject_cast<HighlightDelegate*>(ui(form).DBGrid1->itemDelegate());
        QCOMPARE(grid->itemDelegate(), marks);
        for (int r = 0; r < grid->model()->rowCount(); ++r) {
            int marked = 0;
            for (int c = 0; c < 2; ++c) {
                const QModelIndex i = grid->model()->index(r, c);
                const QString shown = i.data().toString();
                for (const MatchSpan& s : marks->spansFor(i)) {
                    const QString part = shown.mid(s.start, s.length);
                    QCOMPARE(forgiving ? referenceFold(part) : part.toLower(),
                             forgiving ? referenceFold(text) : text.toLower());
                    ++marked;
                }
            }
            QVERIFY2(marked > 0, qPrintable(grid->model()->index(r, 0).data().toString()));
        }
        grid->viewport()->repaint();
        QVERIFY(highlightPixels(grid->viewport()) > 0);
    }

    // The viewer marks the same parts; the entry's text stays text, whatever it holds.
    void viewerMarksTheMatchedParts() {
        TForm2 viewer;
        const QString term = QStringLiteral("<b>Középkori</b> & <img src=\"/dev/zero\">");
        const QString meaning = QStringLiteral("A középkor vége.\nKÖZÉPKORI szokás.");
        viewer.fill(term, meaning,
                    MatchHighlighter(SearchMode::Forgiving, QStringLiteral("kozepkor")));
        auto* memo = viewer.findChild<QPlainTextEdit*>(QStringLiteral("Memo1"));
        auto* heading = viewer.findChild<QLabel*>(QStringLiteral("Panel1"));
        QCOMPARE(memo->toPlainText(), meaning);
        QStringList marked;
        for (const QTextEdit::ExtraSelection& s : memo->extraSelections()) {
            marked << s.cursor.selectedText();
            QCOMPARE(s.format.background().color(), HighlightDelegate::kColour);
        }
        QCOMPARE(marked, (QStringList{QStringLiteral("középkor"), QStringLiteral("KÖZÉPKOR")}));
        // The heading shows the term as text: its markup is escaped, only the mark is ours.
        QCOMPARE(heading->textFormat(), Qt::RichText);
        QVERIFY(!heading->text().contains(QStringLiteral("<img")));
        QVERIFY(!heading->text().contains(QStringLiteral("<b>")));
        QVERIFY(heading->text().contains(QStringLiteral("&lt;img src=&quot;/dev/zero&quot;&gt;")));
        QVERIFY(heading->text().contains(QStringLiteral(">Középkor</span>i&lt;/b&gt;")));

        // No search, no marks, plain text.
        viewer.fill(term, meaning, MatchHighlighter());
        QCOMPARE(heading->textFormat(), Qt::PlainText);
        QCOMPARE(heading->text(), term);
        QVERIFY(memo->extraSelections().isEmpty());
    }
};

QTEST_MAIN(TestForgivingWindow)
#include "tst_forgivingwindow.moc"
