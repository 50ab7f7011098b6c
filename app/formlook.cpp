#include "formlook.h"

#include <QHeaderView>
#include <QStatusBar>

#include "fonts.h"
#include "handglyph.h"
#include "lexiconmodel.h"
#include "ui_aboutpage.h"
#include "ui_tform1.h"

void FormLook::mainWindow(QMainWindow* window, Ui::TForm1& ui) {
    const QFont normal = Fonts::tahoma(11);
    const QFont bold = Fonts::tahoma(11, Fonts::Bold);
    window->setFont(normal);

    for (QWidget* w : {static_cast<QWidget*>(ui.Label10), static_cast<QWidget*>(ui.Edit1),
                       static_cast<QWidget*>(ui.Label11), static_cast<QWidget*>(ui.Label12)})
        w->setFont(bold);
    ui.Label10->adjustSize();
    ui.Label11->adjustSize();
    ui.BitBtn1->setIcon(HandGlyph::pointingLeft());
    ui.BitBtn2->setIcon(HandGlyph::pointingUp());

    QTableView* grid = ui.DBGrid1;
    grid->setFont(normal);
    const QFontMetrics metrics(normal);
    QHeaderView* titles = grid->horizontalHeader();
    titles->setFont(bold);
    titles->setSectionsClickable(false);  // a title click neither sorts nor re-queries
    titles->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    titles->setSectionResizeMode(QHeaderView::Interactive);
    titles->resizeSection(LexiconModel::kColumnTerm, 280);
    // The meaning column is as wide as 650 digits: the text runs far to the right, as in
    // the viewer it is read in full.
    titles->resizeSection(LexiconModel::kColumnMeaning,
                          metrics.horizontalAdvance(QLatin1Char('0')) * 650 + 4);
    QHeaderView* indicator = grid->verticalHeader();
    indicator->setSectionResizeMode(QHeaderView::Fixed);
    indicator->setDefaultSectionSize(metrics.height() + 5);
    indicator->setMinimumWidth(11);
}

void FormLook::aboutPage(Ui::AboutPage& ui) {
    ui.Label1->setFont(Fonts::tahoma(32, Fonts::Bold));
    ui.Label2->setFont(Fonts::tahoma(24, Fonts::Bold | Fonts::Italic));
    for (QLabel* l : {ui.Label3, ui.Label4}) l->setFont(Fonts::tahoma(21));
    for (QLabel* l : {ui.Label5, ui.Label6, ui.Label7, ui.Label8, ui.Label9})
        l->setFont(Fonts::tahoma(21, Fonts::Underline));
}

std::array<QLabel*, 2> FormLook::statusPanels(QStatusBar* bar) {
    bar->setContentsMargins(0, 0, 0, 0);
    std::array<QLabel*, 2> panels{};
    const int widths[] = {500 - 4, 200 - 6};
    for (int i = 0; i < 2; ++i) {
        auto* panel = new QLabel(bar);
        panel->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        panel->setFixedWidth(widths[i]);
        panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        panel->setTextFormat(Qt::PlainText);
        if (i == 1) panel->setAlignment(Qt::AlignCenter);
        // The hint panel is often empty; a screen reader still finds it by this name and reads
        // the hint as its description (TForm1::setPanelText).
        if (i == 0) panel->setAccessibleName(QStringLiteral("Tipp"));
        bar->addWidget(panel);
        panels[size_t(i)] = panel;
    }
    return panels;
}
