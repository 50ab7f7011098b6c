// The grid's painter of matched parts on a one-row table offscreen: its spans after each of two
// searches, a cell cut at the grid's edge ("…", marked when the match lies beyond it) and the
// whole text in the tooltip.
#include <QApplication>
#include <QHeaderView>
#include <QHelpEvent>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QToolTip>

#include "highlightdelegate.h"

namespace {

const QString kTerm = QStringLiteral("ab ovo");
const QString kMeaning = QStringLiteral(
    "a tojástól kezdve, vagyis a legelejétől, minden részletre kiterjedően, hosszan és "
    "aprólékosan elmesélve a történetet egészen a végéig, ahol a kulcsszó áll: zebra");

struct OneRow {
    QStandardItemModel model{1, 2};
    QTableView view;
    HighlightDelegate delegate;
    OneRow() {
        model.setItem(0, 0, new QStandardItem(kTerm));
        model.setItem(0, 1, new QStandardItem(kMeaning));
        view.setModel(&model);
        view.setItemDelegate(&delegate);
        view.setWordWrap(false);
        view.setColumnWidth(0, 80);
        view.setColumnWidth(1, 3000);  // far wider than the view: cut at its right edge
        view.resize(400, 120);
        view.show();
    }
    QModelIndex meaning() const { return model.index(0, 1); }
    QImage shot() {
        view.viewport()->repaint();
        return view.viewport()->grab().toImage();
    }
    // Yellow pixels in the cell's last pixel columns, where the "…" stands.
    int yellowAtTheEnd() {
        const QImage img = shot();
        const QRect cell = view.visualRect(meaning()).intersected(view.viewport()->rect());
        int n = 0;
        for (int x = cell.right() - 14; x <= cell.right(); ++x)
            for (int y = cell.top(); y <= cell.bottom(); ++y)
                if (img.pixelColor(x, y) == HighlightDelegate::kColour) ++n;
        return n;
    }
    QStyleOptionViewItem option() {
        QStyleOptionViewItem o;
        o.initFrom(view.viewport());
        o.widget = &view;
        o.rect = view.visualRect(meaning());
        o.font = view.font();
        o.fontMetrics = view.fontMetrics();
        o.textElideMode = view.textElideMode();
        o.features |= QStyleOptionViewItem::HasDisplay;
        return o;
    }
};

}  // namespace

class TestHighlightDelegate : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each search's spans, not the last one's: the cache is keyed by cell and text, which two
    // searches share.
    void spansFollowEverySearch_data() {
        QTest::addColumn<QStringList>("searches");
        QTest::newRow("written, then written") << QStringList{"ovo", "ab"};
        QTest::newRow("one letter, then a word") << QStringList{"o", "ovo"};
        QTest::newRow("a match, then none") << QStringList{"ovo", "zzz"};
    }
    void spansFollowEverySearch() {
        QFETCH(QStringList, searches);
        OneRow t;
        for (const QString& text : searches) {
            const MatchHighlighter fresh(SearchMode::Written, text);
            t.delegate.setHighlighter(fresh);
            t.shot();  // painted, so the cache holds the cells
            QCOMPARE(t.delegate.spansFor(t.model.index(0, 0)), fresh.spans(kTerm));
            QCOMPARE(t.delegate.spansFor(t.meaning()), fresh.spans(kMeaning));
        }
    }

    // Cut at the view's right edge, the cell ends in "…"; the "…" is marked when the match is in
    // the part cut off, and only then.
    void aMatchInTheCutPartMarksTheEllipsis_data() {
        QTest::addColumn<QString>("search");
        QTest::addColumn<bool>("marked");
        QTest::newRow("match cut off") << QStringLiteral("zebra") << true;
        QTest::newRow("match in sight only") << QStringLiteral("tojás") << false;
        QTest::newRow("no search") << QString() << false;
    }
    void aMatchInTheCutPartMarksTheEllipsis() {
        QFETCH(QString, search);
        QFETCH(bool, marked);
        OneRow t;
        t.delegate.setHighlighter(MatchHighlighter(SearchMode::Written, search));
        const int yellow = t.yellowAtTheEnd();
        if (marked)
            QVERIFY2(yellow > 20, qPrintable(QString::number(yellow)));
        else
            QCOMPARE(yellow, 0);
    }

    // The tooltip of a cut cell holds its whole text with the marks; a cell shown whole has none.
    void theTooltipHoldsTheWholeText() {
        OneRow t;
        t.delegate.setHighlighter(MatchHighlighter(SearchMode::Written, QStringLiteral("zebra")));
        const QString tip = t.delegate.toolTipFor(t.option(), t.meaning());
        QVERIFY(tip.contains(kMeaning.toHtmlEscaped().left(60)));
        QVERIFY(
            tip.contains(QStringLiteral("kulcsszó áll: <span style=\"background-color:%1\">zebra")
                             .arg(HighlightDelegate::kColour.name())));
        QStyleOptionViewItem term = t.option();
        term.rect = t.view.visualRect(t.model.index(0, 0));
        QCOMPARE(t.delegate.toolTipFor(term, t.model.index(0, 0)), QString());
        // Asked by the view, as the mouse rests on the cell.
        const QPoint at = t.view.visualRect(t.meaning()).topLeft() + QPoint(40, 5);
        QHelpEvent help(QEvent::ToolTip, at, t.view.viewport()->mapToGlobal(at));
        QApplication::sendEvent(t.view.viewport(), &help);
        QTRY_VERIFY(QToolTip::isVisible());
        QCOMPARE(QToolTip::text(), tip);
    }
};

QTEST_MAIN(TestHighlightDelegate)
#include "tst_highlightdelegate.moc"
