#include "tform1.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QScreen>
#include <QScrollBar>
#include <QShortcut>
#include <QStatusTipEvent>
#include <QTimer>
#include <cstdio>

#include "addressopener.h"
#include "adrotationthread.h"
#include "adstrip.h"
#include "busycursor.h"
#include "commandline.h"
#include "errorbox.h"
#include "exitquestion.h"
#include "formlook.h"
#include "gridactions.h"
#include "gridinput.h"
#include "highlightdelegate.h"
#include "lexicongrid.h"
#include "lexiconmodel.h"
#include "resultline.h"
#include "searchboxediting.h"
#include "statustext.h"
#include "textzoom.h"
#include "tform2.h"
#include "ui_aboutpage.h"
#include "ui_tform1.h"
#include "windowfit.h"

namespace {

// The client area as the layout was drawn: the status bar's height is part of it.
constexpr int kClientHeight = 663;
const QString kExitStatus = QStringLiteral("Program használatásan befejezése ?");

}  // namespace

TForm1::TForm1(const Settings& settings, const QString& lexiconImage, QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                              Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                              Qt::WindowCloseButtonHint),
      m_settings(settings),
      m_lexicon(lexiconImage),
      m_ads(std::make_unique<AdRotationThread>(settings.adServer, settings.probe)),
      m_ui(std::make_unique<Ui::TForm1>()) {
    m_ui->setupUi(this);
    m_ui->DBGrid1->setModel(m_lexicon.model());  // first: the look sizes the model's columns
    m_marks = new HighlightDelegate(m_ui->DBGrid1);
    m_ui->DBGrid1->setItemDelegate(m_marks);
    FormLook::mainWindow(this, *m_ui);
    m_panels = FormLook::statusPanels(m_ui->StatusBar1);
    m_fit = new WindowFit(this, m_ui->GroupBox1, m_ui->PageControl1, m_ui->TabSheet2,
                          menuBar()->sizeHint().height() + kClientHeight);
    m_zoom = new TextZoom(this);
    m_zoom->attach(this, {m_ui->DBGrid1->viewport()});
    m_ui->DBGrid1->setZoom(m_zoom->percent());
    connect(m_zoom, &TextZoom::changed, m_ui->DBGrid1, &LexiconGrid::setZoom);
    new SearchBoxEditing(m_ui->Edit1);

    wireMenu();
    wireGrid();
    bind(m_ui->BitBtn1, &QPushButton::clicked, &TForm1::BitBtn1Click);
    // Enter in the search box searches, as the button does.
    bind(m_ui->Edit1, &QLineEdit::returnPressed, &TForm1::BitBtn1Click);
    bind(m_ui->BitBtn2, &QPushButton::clicked, &TForm1::BitBtn2Click);
    bind(m_ui->ResultLine1, &ResultLine::offerTaken, &TForm1::takeForgivingOffer);
    m_ui->ResultLine1->offerButton()->setStatusTip(m_ui->CheckBox1->statusTip());
    // The strip's lines after every other control: Tab reaches the pages first.
    m_ui->GroupBox1->placeLinesLast();
    bind(m_ui->GroupBox1, &AdStrip::lineClicked, &TForm1::Label17Click);
    bind(m_ui->GroupBox1, &AdStrip::frameClicked, &TForm1::Label6Click);
    // The About page is made when it is first shown: its large fonts cost start-up time.
    connect(m_ui->PageControl1, &QTabWidget::currentChanged, this, [this](int index) {
        if (index == 2 && !m_about) buildAboutPage();
    });

    m_clock = new QTimer(this);
    m_clock->setObjectName(QStringLiteral("Timer1"));
    m_clock->setInterval(1000);
    bind(m_clock, &QTimer::timeout, &TForm1::Timer1Timer);
    m_clock->start();

    m_rotation = new QTimer(this);
    m_rotation->setObjectName(QStringLiteral("Timer2"));
    m_rotation->setInterval(14000);
    bind(m_rotation, &QTimer::timeout, &TForm1::Timer2Timer);
    m_rotation->start();
    connect(m_ads.get(), &AdRotationThread::rotated, this,
            [this](const RotationResult& r) { run([this, &r] { showAd(r); }); });

    FormCreate();
}

TForm1::~TForm1() {
    // Advertisement tables and connection first; the lexicon session then closes its rows and
    // connection as it goes.
    m_ads->shutdown();
}

void TForm1::wireMenu() {
    QMenu* menu = m_ui->Lehetsgek1;
    menu->menuAction()->setStatusTip(menu->statusTip());
    const std::pair<QAction*, void (TForm1::*)()> items[] = {
        {m_ui->Lexikon1, &TForm1::Lexikon1Click},
        {m_ui->Keress1, &TForm1::Keress1Click},
        {m_ui->Bemutatkozs1, &TForm1::Bemutatkozs1Click},
        {m_ui->Kilps1, &TForm1::Kilps1Click},
    };
    for (const auto& [action, handler] : items) {
        bind(action, &QAction::triggered, handler);
        connect(action, &QAction::hovered, this, [this, a = action] { applyHint(a->statusTip()); });
    }
    connect(menuBar(), &QMenuBar::hovered, this, [this](QAction* a) { applyHint(a->statusTip()); });
    // Closing the menu takes an empty hint.
    connect(menu, &QMenu::aboutToHide, this, [this] { applyHint(QString()); });
    // F10 opens the menu as Alt+L does.
    auto* f10 = new QShortcut(QKeySequence(Qt::Key_F10), this);
    connect(f10, &QShortcut::activated, this,
            [this, menu] { menuBar()->setActiveAction(menu->menuAction()); });
    // Ctrl+PgDn / Ctrl+PgUp turn the pages from anywhere in the window, the grid included.
    const std::pair<QKeyCombination, int> turns[] = {{Qt::CTRL | Qt::Key_PageDown, 1},
                                                     {Qt::CTRL | Qt::Key_PageUp, -1}};
    for (const auto& [keys, step] : turns) {
        auto* turn = new QShortcut(QKeySequence(keys), this);
        connect(turn, &QShortcut::activated, this, [this, step = step] {
            const int n = m_ui->PageControl1->count();
            showPage((m_ui->PageControl1->currentIndex() + step + n) % n);
        });
    }
}

void TForm1::wireGrid() {
    auto* input = new GridInput(m_ui->DBGrid1);
    bind(input, &GridInput::viewRequested, &TForm1::DBGrid1DblClick);
    new GridActions(m_ui->DBGrid1, input);
}

// A page turned by the keyboard or the menu: its first control takes the focus, so that the
// keys go on where the eyes are.
void TForm1::showPage(int index) {
    m_ui->PageControl1->setCurrentIndex(index);
    if (index == 0) m_ui->DBGrid1->setFocus(Qt::OtherFocusReason);
    if (index == 1) m_ui->Edit1->setFocus(Qt::OtherFocusReason);
}

// The hint of the control under the mouse in this window, or nothing.
QString TForm1::hintUnderMouse() const {
    QWidget* w = QApplication::widgetAt(QCursor::pos());
    if (!w || w->window() != this) return QString();
    while (w && w != this && w->statusTip().isEmpty()) w = w->parentWidget();
    return w ? w->statusTip() : QString();
}

void TForm1::buildAboutPage() {
    m_about = std::make_unique<Ui::AboutPage>();
    m_about->setupUi(m_ui->TabSheet3);
    FormLook::aboutPage(*m_about);
    const Settings::Maker& m = m_settings.maker;
    m_about->Label2->setText(QStringLiteral("Készítette: ") + m.name + QLatin1Char('.'));
    m_about->Label3->setText(m.address);
    m_about->Label4->setText(QStringLiteral("Tel.: ") + m.phone + QLatin1Char('.'));
    m_about->Label5->setText(QStringLiteral("E-mail: ") + m.email);
    m_about->Label6->setText(m.home);
    m_about->Label7->setText(m.web2);
    m_about->Label8->setText(m.web3);
    m_about->Version->setText(QStringLiteral("Változat: ") + CommandLine::version());
    bind(m_about->Label5, &ClickableLabel::clicked, &TForm1::Label5Click);
    bind(m_about->Label6, &ClickableLabel::clicked, &TForm1::Label6Click);
    bind(m_about->Label7, &ClickableLabel::clicked, &TForm1::Label7Click);
    bind(m_about->Label8, &ClickableLabel::clicked, &TForm1::Label8Click);
    bind(m_about->Label9, &ClickableLabel::clicked, &TForm1::Label9Click);
    // Made while the page is already on screen: its labels must be shown by hand.
    for (QWidget* w : m_ui->TabSheet3->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        w->show();
    m_ui->GroupBox1->placeLinesLast();  // the page's links came after them
}

void TForm1::run(const std::function<void()>& handler) {
    ErrorBox::guard(this, handler);
}

void TForm1::setPanelText(int panel, const QString& text) {
    QLabel* label = m_panels.at(size_t(panel));
    label->setText(text);
    if (panel == 0) label->setAccessibleDescription(text);
}

void TForm1::applyHint(const QString& hint) {
    if (hint == m_lastHint) return;
    m_lastHint = hint;
    setPanelText(0, StatusText::longHint(hint));
}

bool TForm1::event(QEvent* e) {
    if (e->type() == QEvent::StatusTip) {
        // While a modal box is up the mouse has not really left the control under it; the
        // text a handler put into the panel (the exit question's) must stay.
        if (QApplication::activeModalWidget()) return true;
        QString tip = static_cast<QStatusTipEvent*>(e)->tip();
        // The menu bar keeps its title lit after Escape closed the menu and repeats the
        // menu's hint; the mouse is elsewhere, and its control's hint is what counts.
        QMenu* menu = m_ui->Lehetsgek1;
        if (tip == menu->statusTip() && !menu->isVisible() &&
            !menuBar()->rect().contains(menuBar()->mapFromGlobal(QCursor::pos())))
            tip = hintUnderMouse();
        applyHint(tip);
        return true;
    }
    return QMainWindow::event(e);
}

bool TForm1::start() {
    if (m_started) return true;
    run([this] { FormShow(); });
    if (!m_started) return false;
    // Centred on the first showing only; later the window stays where the user put it.
    const QRect area = screen()->availableGeometry();
    m_fit->placeFirst(area);
    move(area.center() - QPoint(width() / 2, height() / 2));
    return true;
}

void TForm1::searchFor(const QString& text, bool forgiving) {
    m_ui->CheckBox1->setChecked(forgiving);
    m_ui->Edit1->setText(text);
    run([this] { BitBtn1Click(); });
}

void TForm1::raiseToFront() {
    if (isMinimized()) setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
}

// Everything the window starts with is set where it is declared.
void TForm1::FormCreate() {}

void TForm1::FormShow() {
    v_prdir = QDir::currentPath();
    // By its own name: a path decoded and encoded again would lose bytes that are not UTF-8.
    const LexiconStore::Result r = m_lexicon.start(QStringLiteral("."));
    if (r != LexiconStore::Result::Ok) return failStartup(r);
    m_started = true;
    v_hird = m_settings.houseAds;
    ShowNextAd();
    m_ui->Edit1->clear();
    showList();
}

void TForm1::Timer2Timer() {
    ShowNextAd();
}

// The rotation runs on the worker; its result arrives in showAd. The strip changes once, when
// the result is there, instead of standing empty while the probes run.
void TForm1::ShowNextAd() {
    m_ads->request();
}

void TForm1::showAd(const RotationResult& r) {
    v_conn = r.conn;
    AdStrip* strip = m_ui->GroupBox1;
    if (!r.error.isEmpty()) {
        // A server fault never takes the window from the user: no box, no focus. The strip
        // shows a house advertisement and says quietly that the server cannot be used.
        strip->showServerTrouble(r.error);
        return strip->showHouseAd(v_hird);
    }
    if (!r.conn) return strip->showHouseAd(v_hird);
    strip->clearServerTrouble();
    strip->showAd(r.title, r.text, r.link);
}

bool TForm1::adWorkerAbandoned() const {
    return m_ads->abandoned();
}

void TForm1::failStartup(LexiconStore::Result result) {
    const LexiconStore& store = m_lexicon.store();
    // Also on standard error, for a start from a terminal or a script.
    std::fprintf(stderr, "Quendra: %s\n", LexiconStore::message(result).toLocal8Bit().constData());
    if (result == LexiconStore::Result::WriteFailed && !store.failureReason().isEmpty())
        std::fprintf(stderr, "Quendra: %s\n", store.failureReason().toLocal8Bit().constData());
    // A menu start shows no standard error: the box says why, below the message users know.
    QString reason;
    if (result == LexiconStore::Result::WriteFailed) {
        switch (store.writeProblem()) {
            case LexiconStore::WriteProblem::OtherCopy:
                reason =
                    QStringLiteral("A program egy másik példánya már használja ezt a könyvtárat.");
                break;
            case LexiconStore::WriteProblem::NotWritable:
                reason = QStringLiteral("A könyvtár nem írható: ") + v_prdir;
                break;
            case LexiconStore::WriteProblem::DiskFull:
                reason = QStringLiteral("Betelt a lemez.");
                break;
            default:
                break;
        }
    }
    if (!reason.isEmpty()) std::fprintf(stderr, "Quendra: %s\n", reason.toLocal8Bit().constData());
    const QString message = LexiconStore::message(result);
    ErrorBox::plain(reason.isEmpty() ? message : message + QStringLiteral("\n\n") + reason);
}

// The list as it stands after a start, a search or a reset: its count, on the grid's page,
// the first row current.
void TForm1::showList() {
    m_ui->Label12->setText(QString::number(m_lexicon.count()));
    QTableView* grid = m_ui->DBGrid1;
    showPage(0);
    // The first row at the top, current and selected, however far the last list was scrolled.
    const QModelIndex first = m_lexicon.model()->index(0, 0);
    grid->selectionModel()->setCurrentIndex(first, QItemSelectionModel::ClearAndSelect);
    grid->verticalScrollBar()->setValue(0);
    grid->horizontalScrollBar()->setValue(0);
}

TForm2* TForm1::viewer() {
    if (!m_viewer) {
        m_viewer = new TForm2(this);
        m_viewer->followZoom(m_zoom);
    }
    return m_viewer;
}

void TForm1::Lexikon1Click() {
    showPage(0);
}
void TForm1::Keress1Click() {
    showPage(1);
}
void TForm1::Bemutatkozs1Click() {
    m_ui->PageControl1->setCurrentIndex(2);
}

void TForm1::Timer1Timer() {
    setPanelText(1, StatusText::clock(QDateTime::currentDateTime(), QLocale()));
}

void TForm1::BitBtn1Click() {
    BusyCursor busy;
    const QString text = m_ui->Edit1->text();
    const SearchMode mode =
        m_ui->CheckBox1->isChecked() ? SearchMode::Forgiving : SearchMode::Written;
    m_lexicon.search(text, mode);
    showList();
    showSearchResult(mode, text);
}

// The result page's own line, and the marks of this search in the grid and the viewer.
void TForm1::showSearchResult(SearchMode mode, const QString& text) {
    m_marks->setHighlighter(MatchHighlighter(mode, text));
    m_ui->DBGrid1->viewport()->update();
    const qint64 hits = m_lexicon.count();
    std::optional<qint64> offer;
    if (mode == SearchMode::Written) offer = m_lexicon.forgivingCount(text);
    m_ui->ResultLine1->showSearch(hits, offer);
    // One key takes the offer: it has the focus while it stands alone there.
    if (hits == 0 && m_ui->ResultLine1->offerShown()) m_ui->ResultLine1->offerButton()->setFocus();
}

// The same text again, forgiving accents and case, as if the box had been ticked by hand.
void TForm1::takeForgivingOffer() {
    m_ui->CheckBox1->setChecked(true);
    BitBtn1Click();
}

void TForm1::BitBtn2Click() {
    BusyCursor busy;
    m_lexicon.reset();
    m_ui->Edit1->clear();
    m_marks->setHighlighter(MatchHighlighter());
    m_ui->ResultLine1->showFullList();
    showList();
}

void TForm1::DBGrid1DblClick() {
    if (m_lexicon.model()->rowCount() == 0) return;  // nothing listed: nothing to view
    const QModelIndex current = m_ui->DBGrid1->currentIndex();
    const int row = current.isValid() ? current.row() : -1;
    viewer()->showEntry(m_lexicon.model()->term(row), m_lexicon.model()->meaning(row),
                        m_marks->highlighter());
}

void TForm1::Label5Click() {
    AddressOpener::openMail(QStringLiteral("mailto:") + m_settings.maker.email);
}
void TForm1::Label6Click() {
    AddressOpener::openWeb(m_settings.maker.home);
}
void TForm1::Label7Click() {
    AddressOpener::openWeb(m_settings.maker.web2);
}
void TForm1::Label8Click() {
    AddressOpener::openWeb(m_settings.maker.web3);
}
void TForm1::Label9Click() {
    AddressOpener::openWeb(m_settings.maker.store);
}
void TForm1::Label17Click() {
    // An address from the server opens only as a web page; the program's own notices (offline)
    // may also ask for an e-mail.
    const QString link = m_ui->GroupBox1->link();
    AddressOpener::openWeb(link);
    if (m_ui->GroupBox1->showsHouseAd()) AddressOpener::openMail(link);
}

bool TForm1::askExit() {
    return ExitQuestion::confirm(QApplication::activeWindow() ? QApplication::activeWindow()
                                                              : this);
}

// The exit order: no new rotation, the advertisement worker and its connection, then the
// lexicon's rows, connection and file.
void TForm1::cleanUp() {
    m_rotation->stop();
    m_ads->shutdown();
    m_lexicon.shutdown();
}

void TForm1::endWithoutQuestion(int status) {
    cleanUp();
    QCoreApplication::exit(status);  // unlike quit(), sends no close event: nothing asks
}

// The menu item ends the program the way the window's close button does: closeEvent asks.
void TForm1::Kilps1Click() {
    close();
}

void TForm1::closeEvent(QCloseEvent* e) {
    // A window that is not on screen (never started, or already ended) closes without asking:
    // that is what quitting does to the windows after "Igen".
    if (!isVisible()) {
        e->accept();
        return;
    }
    setPanelText(0, kExitStatus);
    const bool yes = askExit();
    setPanelText(0, QString());
    if (!yes) {
        e->ignore();
        return;
    }
    cleanUp();
    e->accept();
}
