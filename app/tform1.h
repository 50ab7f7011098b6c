#pragma once

// New here? docs/ARCHITECTURE.md maps the program: what lives where, the start-up and exit
// order, and a glossary of the names below (Lehetsgek1, BitBtn1, Label17, v_hird, ...).

#include <QMainWindow>
#include <array>
#include <memory>

#include "lexiconsession.h"
#include "matchhighlighter.h"
#include "settings.h"

class QLabel;
class AdRotationThread;
struct RotationResult;
class LexiconModel;
class TForm2;
class HighlightDelegate;
namespace Ui {
class TForm1;
class AboutPage;
}  // namespace Ui

// The main window: advertisement strip, the three pages (lexicon grid, search, about), the
// status bar with hints and clock, and the menu. Its controls are declared in tform1.ui (the
// About page in aboutpage.ui, made when first shown); the handlers below keep the names the
// program has always had and forward to the classes that do the work. Tests and tools reach
// the controls by object name (findChild).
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
    LexiconModel* lexiconModel() const { return m_lexicon.model(); }
    const LexiconStore& lexiconStore() const { return m_lexicon.store(); }
    AdRotationThread* adRotator() const { return m_ads.get(); }
    HighlightDelegate* highlightDelegate() const { return m_marks; }
    // True when the advertisement worker was stuck at exit: the process must end without
    // waiting for it.
    bool adWorkerAbandoned() const;

    // The start-up work (FormShow) runs here, on the first show, before the window appears.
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
    void takeForgivingOffer();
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

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // Connects a signal to a handler; an error escaping the handler goes to the error box.
    template <typename Sender, typename Signal>
    void bind(Sender* sender, Signal signal, void (TForm1::*handler)()) {
        connect(sender, signal, this, [this, handler] { run(handler); });
    }
    void run(void (TForm1::*handler)());
    void wireMenu();
    void wireGrid();
    void buildAboutPage();
    void showList();
    void showSearchResult(SearchMode mode, const QString& text);
    void showPage(int index);
    QString hintUnderMouse() const;
    TForm2* viewer();
    void setPanelText(int panel, const QString& text);
    void applyHint(const QString& hint);
    void failStartup(LexiconStore::Result result);
    bool askExit();
    void showAd(const RotationResult& result);
    void cleanUp();

    Settings m_settings;
    LexiconSession m_lexicon;
    std::unique_ptr<AdRotationThread> m_ads;
    std::unique_ptr<Ui::TForm1> m_ui;
    std::unique_ptr<Ui::AboutPage> m_about;  // null until the page is first shown
    QTimer* m_clock;                         // Timer1
    QTimer* m_rotation;                      // Timer2
    TForm2* m_viewer = nullptr;              // Form2, made on first use
    HighlightDelegate* m_marks;              // the grid's painter of matched parts
    std::array<QLabel*, 2> m_panels{};
    bool m_adErrorShown = false;
    QString m_lastHint;
    bool m_shown = false;
    bool m_startupFailed = false;
    bool m_ending = false;
};
