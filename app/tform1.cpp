#include "tform1.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QRandomGenerator>
#include <QScreen>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <cstdio>

#include "addressopener.h"
#include "adrotator.h"
#include "clickablelabel.h"
#include "errorbox.h"
#include "handglyph.h"
#include "lexiconmodel.h"
#include "statustext.h"
#include "tform2.h"

namespace {

constexpr int kClientWidth = 702;
constexpr int kClientHeight = 663;
constexpr int kStatusHeight = 19;

const QString kExitStatus = QStringLiteral("Program használatásan befejezése ?");
const QString kExitQuestion = QStringLiteral("Biztosan be kívánja fejezni a program használatát ?");

QFont tahoma(int pixels, bool bold = false) {
    QFont f(QStringLiteral("Tahoma"));
    f.setPixelSize(pixels);
    f.setBold(bold);
    return f;
}

template <typename Label = QLabel>
Label* label(QWidget* parent, const char* name, const QString& text, const QRect& geometry) {
    auto* l = new Label(text, parent);
    l->setObjectName(QLatin1String(name));
    l->setTextFormat(Qt::PlainText);
    l->setGeometry(geometry);
    return l;
}

QFrame* rule(QWidget* parent, const char* name, const QRect& geometry) {
    auto* f = new QFrame(parent);
    f->setObjectName(QLatin1String(name));
    f->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    f->setLineWidth(1);
    f->setGeometry(geometry);
    return f;
}

// Restores the normal cursor however the handler leaves.
class BusyCursor {
public:
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

// The exit question: only its two buttons may end it (no Escape, no close box).
class ExitQuestion : public QMessageBox {
public:
    explicit ExitQuestion(QWidget* parent)
        : QMessageBox(QMessageBox::NoIcon, QStringLiteral("Figyelem:"), kExitQuestion,
                      QMessageBox::Yes | QMessageBox::No, parent,
                      Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
        setDefaultButton(QMessageBox::Yes);
    }

protected:
    void keyPressEvent(QKeyEvent* e) override {
        if (e->key() == Qt::Key_Escape) return;
        QMessageBox::keyPressEvent(e);
    }
    void closeEvent(QCloseEvent* e) override {
        if (!clickedButton()) {
            e->ignore();
            return;
        }
        QMessageBox::closeEvent(e);
    }
};

}  // namespace

TForm1::TForm1(const Settings& settings, const QString& lexiconImage, QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                              Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                              Qt::WindowCloseButtonHint),
      m_settings(settings),
      m_store(lexiconImage),
      m_model(std::make_unique<LexiconModel>()),
      m_ads(std::make_unique<AdRotator>(
          AdServerParams{settings.adServer.host, settings.adServer.port, settings.adServer.database,
                         settings.adServer.user, settings.adServer.password, 15, 10, 10,
                         settings.adServer.tlsRequired, settings.adServer.tlsCa,
                         settings.adServer.tlsCert, settings.adServer.tlsKey},
          ProbeParams{settings.probe.host, settings.probe.port})) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral(" Quendra:"));
    setFont(tahoma(11));

    auto* client = new QWidget(this);
    client->setFixedSize(kClientWidth, kClientHeight - kStatusHeight);
    setCentralWidget(client);
    buildStrip(client);
    buildPages(client);
    buildStatusBar();
    buildMenu();
    setFixedSize(kClientWidth, menuBar()->sizeHint().height() + kClientHeight);

    Form2 = new TForm2(this);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);
    bind(Timer1, &QTimer::timeout, &TForm1::Timer1Timer);
    Timer1->start();

    Timer2 = new QTimer(this);
    Timer2->setObjectName(QStringLiteral("Timer2"));
    Timer2->setInterval(14000);
    bind(Timer2, &QTimer::timeout, &TForm1::Timer2Timer);
    Timer2->start();
    connect(m_ads.get(), &AdRotator::rotated, this, &TForm1::showAd);

    FormCreate();
}

TForm1::~TForm1() {
    m_ads->shutdown(700);
    // A window torn down without the exit question (a failed start-up, a test) still releases
    // the lexicon in the right order; the file itself stays, as after a crash.
    m_model->close();
    m_store.disconnect();
}

void TForm1::buildStrip(QWidget* client) {
    GroupBox1 = new QGroupBox(QStringLiteral(" Hirdetés "), client);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    GroupBox1->setGeometry(8, 8, 674, 97);
    GroupBox1->setCursor(Qt::PointingHandCursor);
    QFont stripFont(QStringLiteral("MS Sans Serif"));
    stripFont.setPixelSize(11);
    // Set every attribute, or the labels would inherit the frame's bold caption font.
    stripFont.setBold(false);
    stripFont.setUnderline(false);
    QFont bold = stripFont;
    bold.setBold(true);
    GroupBox1->setFont(bold);
    GroupBox1->setAutoFillBackground(true);
    QPalette pal = GroupBox1->palette();
    pal.setColor(QPalette::Window, QColor(0xFF, 0xFB, 0xF0));
    pal.setColor(QPalette::WindowText, QColor(0x00, 0x00, 0x80));
    GroupBox1->setPalette(pal);

    auto colour = [](QLabel* l, const QColor& c) {
        QPalette p = l->palette();
        p.setColor(QPalette::WindowText, c);
        l->setPalette(p);
    };
    GroupBox1->installEventFilter(this);  // a click on the frame opens the home page
    Label13 = label<ClickableLabel>(GroupBox1, "Label13", QString(), QRect(16, 21, 481, 13));
    Label13->setFont(bold);
    colour(Label13, QColor(0x80, 0x00, 0x80));
    Label14 = label<ClickableLabel>(GroupBox1, "Label14", QString(), QRect(16, 40, 645, 25));
    Label14->setFont(stripFont);
    Label14->setWordWrap(true);
    Label14->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    colour(Label14, QColor(0x00, 0x00, 0xFF));
    Label17 = label<ClickableLabel>(GroupBox1, "Label17", QString(), QRect(16, 71, 481, 13));
    QFont underlined = stripFont;
    underlined.setUnderline(true);
    Label17->setFont(underlined);
    colour(Label17, QColor(0x00, 0x80, 0x00));
    for (ClickableLabel* l : {Label13, Label14, Label17})
        bind(l, &ClickableLabel::clicked, &TForm1::Label17Click);
}

void TForm1::buildPages(QWidget* client) {
    PageControl1 = new QTabWidget(client);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->setGeometry(8, 120, 681, 514);
    TabSheet1 = new QWidget;
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    TabSheet2 = new QWidget;
    TabSheet2->setObjectName(QStringLiteral("TabSheet2"));
    TabSheet3 = new QWidget;
    TabSheet3->setObjectName(QStringLiteral("TabSheet3"));
    PageControl1->addTab(TabSheet1, QStringLiteral("Lexikon"));
    PageControl1->addTab(TabSheet2, QStringLiteral("Keresés"));
    PageControl1->addTab(TabSheet3, QStringLiteral("Bemutatkozás"));
    buildGrid();
    buildSearchPage();
    // The About page is made when it is first shown: its large fonts cost start-up time.
    AboutLabels.fill(nullptr);
    connect(PageControl1, &QTabWidget::currentChanged, this, [this](int index) {
        if (index == 2 && !AboutLabels[0]) buildAboutPage();
    });
}

void TForm1::buildGrid() {
    DBGrid1 = new QTableView(TabSheet1);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    auto* layout = new QVBoxLayout(TabSheet1);
    layout->setContentsMargins(3, 3, 3, 3);
    layout->addWidget(DBGrid1);

    DBGrid1->setFont(tahoma(11));
    QPalette pal = DBGrid1->palette();
    pal.setColor(QPalette::Text, Qt::blue);
    DBGrid1->setPalette(pal);
    DBGrid1->setModel(m_model.get());
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectItems);
    DBGrid1->setTabKeyNavigation(true);
    DBGrid1->setShowGrid(true);
    DBGrid1->setWordWrap(false);
    DBGrid1->setSortingEnabled(false);
    DBGrid1->setStatusTip(
        QStringLiteral("Dupla klikk: megtekintés.|Dupla klikk: aktuális tétel megtekintése."));

    QHeaderView* titles = DBGrid1->horizontalHeader();
    QFont boldTitles = tahoma(11, true);
    titles->setFont(boldTitles);
    titles->setSectionsClickable(false);  // a title click neither sorts nor re-queries
    titles->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    titles->setSectionResizeMode(QHeaderView::Interactive);
    titles->setStretchLastSection(false);
    titles->resizeSection(LexiconModel::kColumnTerm, 280);
    // The meaning column is as wide as 650 digits: the text runs far to the right, as in
    // the viewer it is read in full.
    titles->resizeSection(
        LexiconModel::kColumnMeaning,
        QFontMetrics(DBGrid1->font()).horizontalAdvance(QLatin1Char('0')) * 650 + 4);

    QHeaderView* indicator = DBGrid1->verticalHeader();
    indicator->setSectionResizeMode(QHeaderView::Fixed);
    indicator->setDefaultSectionSize(QFontMetrics(DBGrid1->font()).height() + 5);
    indicator->setMinimumWidth(11);
    indicator->setHighlightSections(true);

    for (QWidget* w : {static_cast<QWidget*>(DBGrid1->viewport()), static_cast<QWidget*>(titles),
                       static_cast<QWidget*>(indicator)}) {
        w->installEventFilter(this);
    }
}

void TForm1::buildSearchPage() {
    QWidget* page = TabSheet2;
    QFont bold = font();
    bold.setBold(true);

    Label10 =
        label(page, "Label10", QStringLiteral("Keresendő kifejezés:"), QRect(48, 80, 200, 13));
    Label10->setFont(bold);
    Label10->adjustSize();

    Edit1 = new QLineEdit(page);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setGeometry(48, 99, 569, 21);
    Edit1->setFont(bold);
    // No entry is longer than 650 characters; a longer text could only find runs of wildcards,
    // and past SQLite's pattern limit (50,000 bytes) the search would fail outright.
    Edit1->setMaxLength(1000);

    BitBtn1 = new QPushButton(HandGlyph::pointingLeft(), QStringLiteral("Keresés indítása"), page);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setGeometry(48, 144, 569, 25);
    BitBtn1->setStatusTip(QStringLiteral("Keresés indítása !"));

    Panel1 = rule(page, "Panel1", QRect(48, 192, 569, 3));

    Label11 = label(page, "Label11", QStringLiteral("Keresés eredménye /találat/:"),
                    QRect(48, 256, 190, 13));
    Label11->setFont(bold);
    Label11->adjustSize();
    Label12 = label(page, "Label12", QStringLiteral("0"), QRect(240, 256, 200, 13));
    Label12->setFont(bold);
    Label12->setCursor(Qt::ArrowCursor);

    Panel2 = rule(page, "Panel2", QRect(48, 336, 569, 3));

    BitBtn2 = new QPushButton(HandGlyph::pointingUp(),
                              QStringLiteral("Korábbi keresés törlése /alaphelyzet/"), page);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn2->setGeometry(48, 400, 569, 25);
    BitBtn2->setStatusTip(QStringLiteral("Keresés indítása !"));

    // Enter in the search box starts nothing: neither button is a default button.
    for (QPushButton* b : {BitBtn1, BitBtn2}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    bind(BitBtn1, &QPushButton::clicked, &TForm1::BitBtn1Click);
    bind(BitBtn2, &QPushButton::clicked, &TForm1::BitBtn2Click);
}

void TForm1::buildAboutPage() {
    const Settings::Maker& m = m_settings.maker;
    struct Line {
        const char* name;
        int top;
        QString text;
        void (TForm1::*click)();
    };
    const Line lines[] = {
        {"Label1", 32, QStringLiteral("Quendra"), nullptr},
        {"Label2", 96, QStringLiteral("Készítette: ") + m.name + QLatin1Char('.'), nullptr},
        {"Label3", 160, m.address, nullptr},
        {"Label4", 192, QStringLiteral("Tel.: ") + m.phone + QLatin1Char('.'), nullptr},
        {"Label5", 218, QStringLiteral("E-mail: ") + m.email, &TForm1::Label5Click},
        {"Label6", 274, m.home, &TForm1::Label6Click},
        {"Label7", 308, m.web2, &TForm1::Label7Click},
        {"Label8", 342, m.web3, &TForm1::Label8Click},
        {"Label9", 376, QStringLiteral("Android alkalmazások - Google Play "),
         &TForm1::Label9Click},
    };
    const QColor teal(0x00, 0x80, 0x80);
    for (size_t i = 0; i < std::size(lines); ++i) {
        const Line& line = lines[i];
        const QRect place(12, line.top, 646, 39);
        QLabel* l = line.click ? label<ClickableLabel>(TabSheet3, line.name, line.text, place)
                               : label(TabSheet3, line.name, line.text, place);
        l->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        QFont f = tahoma(21);
        QPalette pal = l->palette();
        pal.setColor(QPalette::WindowText, teal);
        if (i == 0) {
            f = tahoma(32, true);
            pal.setColor(QPalette::WindowText, QColor(0x00, 0x66, 0xCC));  // hot-track blue
        } else if (i == 1) {
            f = tahoma(24, true);
            f.setItalic(true);
            pal.setColor(QPalette::WindowText, QColor(0x33, 0x99, 0xFF));  // menu-highlight blue
        }
        if (line.click) {
            f.setUnderline(true);
            l->setCursor(Qt::PointingHandCursor);
            const QString hint = i == 4 ? QStringLiteral("E-mail küldése a készítőnek !")
                                        : QStringLiteral("Cím behívása Internet programba !");
            l->setToolTip(hint);
            l->setStatusTip(hint);
            bind(static_cast<ClickableLabel*>(l), &ClickableLabel::clicked, line.click);
        }
        l->setFont(f);
        l->setPalette(pal);
        l->show();
        AboutLabels[i] = l;
    }
}

void TForm1::buildStatusBar() {
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("StatusBar1"));
    bar->setSizeGripEnabled(false);
    bar->setFixedHeight(kStatusHeight);
    bar->setContentsMargins(0, 0, 0, 0);
    const int widths[] = {500, 200};
    for (int i = 0; i < 2; ++i) {
        auto* panel = new QLabel(bar);
        panel->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        panel->setFixedWidth(widths[i] - (i == 0 ? 4 : 6));
        panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        panel->setTextFormat(Qt::PlainText);
        if (i == 1) panel->setAlignment(Qt::AlignCenter);
        bar->addWidget(panel);
        m_panels[size_t(i)] = panel;
    }
}

void TForm1::buildMenu() {
    Lehetsgek1 = menuBar()->addMenu(QStringLiteral("Lehetőségek"));
    Lehetsgek1->setObjectName(QStringLiteral("Lehetsgek1"));
    Lehetsgek1->menuAction()->setStatusTip(QStringLiteral("Kérem válasszon !"));
    auto item = [this](const char* name, const QString& caption, const QString& hint,
                       void (TForm1::*handler)()) {
        QAction* a = Lehetsgek1->addAction(caption);
        a->setObjectName(QLatin1String(name));
        a->setStatusTip(hint);
        bind(a, &QAction::triggered, handler);
        connect(a, &QAction::hovered, this, [this, a] { applyHint(a->statusTip()); });
        return a;
    };
    Lexikon1 = item("Lexikon1", QStringLiteral("Lexikon"), QStringLiteral("Adatok megtekintése !"),
                    &TForm1::Lexikon1Click);
    Keress1 = item("Keress1", QStringLiteral("Keresés"), QStringLiteral("Adatok keresése !"),
                   &TForm1::Keress1Click);
    Bemutatkozs1 = item("Bemutatkozs1", QStringLiteral("Bemutatkozás"), QStringLiteral("Névjegy !"),
                        &TForm1::Bemutatkozs1Click);
    N1 = Lehetsgek1->addSeparator();
    N1->setObjectName(QStringLiteral("N1"));
    Kilps1 = item("Kilps1", QStringLiteral("Kilépés"),
                  QStringLiteral("Program hasznáéatának befejezése !"), &TForm1::Kilps1Click);
    connect(menuBar(), &QMenuBar::hovered, this, [this](QAction* a) { applyHint(a->statusTip()); });
    // Closing the menu takes an empty hint.
    connect(Lehetsgek1, &QMenu::aboutToHide, this, [this] { applyHint(QString()); });
}

void TForm1::run(void (TForm1::*handler)()) {
    ErrorBox::guard(this, [this, handler] { (this->*handler)(); });
}

QString TForm1::panelText(int panel) const {
    return m_panels.at(size_t(panel))->text();
}

void TForm1::setPanelText(int panel, const QString& text) {
    m_panels.at(size_t(panel))->setText(text);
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
        if (!QApplication::activeModalWidget()) applyHint(static_cast<QStatusTipEvent*>(e)->tip());
        return true;
    }
    return QMainWindow::event(e);
}

bool TForm1::eventFilter(QObject* watched, QEvent* e) {
    if (watched == GroupBox1) {
        if (e->type() == QEvent::MouseButtonRelease &&
            static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton &&
            GroupBox1->rect().contains(static_cast<QMouseEvent*>(e)->position().toPoint()))
            run(&TForm1::Label6Click);
        return QMainWindow::eventFilter(watched, e);
    }
    if (e->type() == QEvent::MouseButtonDblClick &&
        static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) {
        run(&TForm1::DBGrid1DblClick);
        return true;
    }
    return QMainWindow::eventFilter(watched, e);
}

void TForm1::setVisible(bool visible) {
    if (visible && !m_shown) {
        m_shown = true;
        run(&TForm1::FormShow);
        if (m_startupFailed) return;  // the window never appears
        const QRect area = screen()->availableGeometry();
        move(area.center() - QPoint(width() / 2, height() / 2));
    }
    QMainWindow::setVisible(visible);
}

void TForm1::FormCreate() {
    v_conn = false;
}

void TForm1::FormShow() {
    v_prdir = QDir::currentPath();
    LexiconStore::Result r = m_store.writeOut(v_prdir);
    if (r != LexiconStore::Result::Ok) return failStartup(r);

    v_hird = m_settings.houseAds;

    r = m_store.connect();
    if (r != LexiconStore::Result::Ok) return failStartup(r);
    if (!m_model->open(m_store.database(), LexiconQuery::all()))
        return failStartup(LexiconStore::Result::QueryFailed);

    ShowNextAd();

    Edit1->clear();
    Label12->setText(QStringLiteral("0"));
    Label12->setText(QString::number(m_model->recordCount()));
    PageControl1->setCurrentIndex(0);
    DBGrid1->setCurrentIndex(m_model->index(0, 0));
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
    if (!r.error.isEmpty()) {
        // The strip keeps what it shows. A server fault that repeats every rotation opens one
        // box, not a pile of them.
        if (m_adErrorShown) return;
        m_adErrorShown = true;
        ErrorBox::show(this, QStringLiteral("Hirdetés: ") + r.error);
        m_adErrorShown = false;
        return;
    }
    if (!v_conn) {
        const HouseAd& ad = v_hird[size_t(QRandomGenerator::global()->bounded(int(v_hird.size())))];
        Label13->setText(ad.title);
        Label14->setText(ad.text);
        Label17->setText(ad.link);
        return;
    }
    Label13->setText(r.title);
    Label14->setText(r.text);
    Label17->setText(r.link);
}

bool TForm1::adWorkerAbandoned() const {
    return m_ads->abandoned();
}

void TForm1::failStartup(LexiconStore::Result result) {
    m_startupFailed = true;
    // Also on standard error, for a start from a terminal or a script.
    std::fprintf(stderr, "Quendra: %s\n", LexiconStore::message(result).toLocal8Bit().constData());
    ErrorBox::plain(LexiconStore::message(result));
}

void TForm1::Lexikon1Click() {
    PageControl1->setCurrentIndex(0);
}
void TForm1::Keress1Click() {
    PageControl1->setCurrentIndex(1);
}
void TForm1::Bemutatkozs1Click() {
    PageControl1->setCurrentIndex(2);
}

void TForm1::Timer1Timer() {
    setPanelText(1, StatusText::clock(QDateTime::currentDateTime(), QLocale()));
}

void TForm1::BitBtn1Click() {
    BusyCursor busy;
    if (!m_model->open(m_store.database(), LexiconQuery::search(Edit1->text())))
        throw QuendraError(QStringLiteral("A keresés nem hajtható végre: ") + m_model->lastError());
    Label12->setText(QString::number(m_model->recordCount()));
    PageControl1->setCurrentIndex(0);
    DBGrid1->setCurrentIndex(m_model->index(0, 0));
}

void TForm1::BitBtn2Click() {
    BusyCursor busy;
    if (!m_model->open(m_store.database(), LexiconQuery::all()))
        throw QuendraError(QStringLiteral("A lista nem tölthető be: ") + m_model->lastError());
    Edit1->clear();
    Label12->setText(QString::number(m_model->recordCount()));
    PageControl1->setCurrentIndex(0);
    DBGrid1->setCurrentIndex(m_model->index(0, 0));
}

void TForm1::DBGrid1DblClick() {
    const int row = DBGrid1->currentIndex().isValid() ? DBGrid1->currentIndex().row() : -1;
    Form2->showEntry(m_model->term(row), m_model->meaning(row));
}

void TForm1::Label5Click() {
    AddressOpener::open(QStringLiteral("mailto:") + m_settings.maker.email);
}
void TForm1::Label6Click() {
    AddressOpener::open(m_settings.maker.home);
}
void TForm1::Label7Click() {
    AddressOpener::open(m_settings.maker.web2);
}
void TForm1::Label8Click() {
    AddressOpener::open(m_settings.maker.web3);
}
void TForm1::Label9Click() {
    AddressOpener::open(m_settings.maker.store);
}
void TForm1::Label17Click() {
    AddressOpener::open(Label17->text());
}

bool TForm1::askExit() {
    ExitQuestion box(QApplication::activeWindow() ? QApplication::activeWindow() : this);
    return box.exec() == QMessageBox::Yes;
}

void TForm1::cleanUp() {
    Timer2->stop();
    m_ads->shutdown(700);  // advertisement tables and connection first, then the lexicon
    m_model->close();
    m_store.disconnect();
    m_store.removeFile();
}

void TForm1::Kilps1Click() {
    setPanelText(0, kExitStatus);
    if (askExit()) {
        cleanUp();
        m_ending = true;  // quit() closes the windows; the question must not come again
        QCoreApplication::quit();
    }
    setPanelText(0, QString());
}

void TForm1::closeEvent(QCloseEvent* e) {
    if (m_ending || m_startupFailed) {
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
    m_ending = true;
    e->accept();
}
