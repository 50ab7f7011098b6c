#pragma once

#include <QMainWindow>
#include <array>
#include <memory>

#include "lexiconstore.h"
#include "settings.h"

class QAction;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTabWidget;
class QTableView;
class QTimer;
class AdRotator;
struct RotationResult;
class ClickableLabel;
class LexiconModel;
class TForm2;

// The main window: advertising strip, the three pages (lexicon grid, search, about), the status
// bar with hints and clock, and the menu. Its handlers are short and delegate to the lexicon
// classes.
class TForm1 : public QMainWindow {
    Q_OBJECT
public:
    explicit TForm1(const Settings& settings,
                    const QString& lexiconImage = LexiconStore::defaultImage(),
                    QWidget* parent = nullptr);
    ~TForm1() override;

    // True when start-up failed, its message was shown and the program is to end.
    bool startupFailed() const { return m_startupFailed; }
    QString panelText(int panel) const;
    LexiconModel* lexiconModel() const { return m_model.get(); }
    const LexiconStore& lexiconStore() const { return m_store; }
    AdRotator* adRotator() const { return m_ads.get(); }
    // True when the advertisement worker was stuck at exit: the process must end without
    // waiting for it.
    bool adWorkerAbandoned() const;

    void setVisible(bool visible) override;

    // Handlers.
    void FormCreate();
    void FormShow();
    void Lexikon1Click();
    void Keress1Click();
    void Bemutatkozs1Click();
    void Timer1Timer();
    void BitBtn1Click();
    void BitBtn2Click();
    void DBGrid1DblClick();
    void Kilps1Click();
    void Label5Click();
    void Label6Click();
    void Label7Click();
    void Label8Click();
    void Label9Click();
    void Label17Click();
    void Timer2Timer();
    void ShowNextAd();

    // Fields.
    QString v_prdir;
    bool v_conn = false;
    std::array<HouseAd, 8> v_hird;

    // Controls.
    QGroupBox* GroupBox1;
    ClickableLabel* Label13;
    ClickableLabel* Label14;
    ClickableLabel* Label17;
    QTabWidget* PageControl1;
    QWidget* TabSheet1;
    QWidget* TabSheet2;
    QWidget* TabSheet3;
    QTableView* DBGrid1;
    QLabel* Label10;
    QLineEdit* Edit1;
    QPushButton* BitBtn1;
    QFrame* Panel1;
    QLabel* Label11;
    QLabel* Label12;
    QFrame* Panel2;
    QPushButton* BitBtn2;
    std::array<QLabel*, 9> AboutLabels;  // Label1 ... Label9
    QMenu* Lehetsgek1;
    QAction* Lexikon1;
    QAction* Keress1;
    QAction* Bemutatkozs1;
    QAction* N1;
    QAction* Kilps1;
    QTimer* Timer1;
    QTimer* Timer2;
    TForm2* Form2;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildStrip(QWidget* client);
    void buildPages(QWidget* client);
    void buildGrid();
    void buildSearchPage();
    void buildAboutPage();
    void buildStatusBar();
    void buildMenu();
    // Connects a signal to a handler; an error escaping the handler goes to the error box.
    template <typename Sender, typename Signal>
    void bind(Sender* sender, Signal signal, void (TForm1::*handler)()) {
        connect(sender, signal, this, [this, handler] { run(handler); });
    }
    void run(void (TForm1::*handler)());
    void setPanelText(int panel, const QString& text);
    void applyHint(const QString& hint);
    void failStartup(LexiconStore::Result result);
    bool askExit();
    void showAd(const RotationResult& result);
    void cleanUp();

    Settings m_settings;
    LexiconStore m_store;
    std::unique_ptr<LexiconModel> m_model;
    std::unique_ptr<AdRotator> m_ads;
    bool m_adErrorShown = false;
    std::array<QLabel*, 2> m_panels{};
    QString m_lastHint;
    bool m_shown = false;
    bool m_startupFailed = false;
    bool m_ending = false;
};
