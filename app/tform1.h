#pragma once

// New here? docs/ARCHITECTURE.md maps the program: what lives where, the start-up and exit
// order, and a glossary of the names below (Lehetsgek1, BitBtn1, Label17, v_hird, ...).

#include <QMainWindow>
#include <array>
#include <functional>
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
class TextZoom;
class WindowFit;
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

    // The start-up work (FormShow): writes out and opens the lexicon, fills the grid, asks for
    // the first advertisement. A failed step has shown its message when this returns false;
    // the window is then never to be shown.
    bool start();
    // Searches `text` as if typed into the search box and searched; `forgiving` ticks the box.
    // For a search handed over on the command line or by a second start.
    void searchFor(const QString& text, bool forgiving);
    // Brings the window to the front, above other programs' windows where the desktop allows.
    void raiseToFront();
    // True when the advertisement worker was stuck at exit: the process must end without
    // waiting for it.
    bool adWorkerAbandoned() const;
    // Ends the program without the question, through the exit order, with `status`: for an
    // ending the system asks for (SignalEnding).
    void endWithoutQuestion(int status);

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private Q_SLOTS:
    // Handlers, named after their controls (see the glossary in docs/ARCHITECTURE.md).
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

private:
    // Connects a signal to a handler; an error escaping the handler goes to the error box.
    template <typename Sender, typename Signal>
    void bind(Sender* sender, Signal signal, void (TForm1::*handler)()) {
        connect(sender, signal, this,
                [this, handler] { run([this, handler] { (this->*handler)(); }); });
    }
    void run(const std::function<void()>& handler);
    void showAd(const RotationResult& result);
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
    void cleanUp();

    // Fields.
    QString v_prdir;
    bool v_conn = false;
    std::array<HouseAd, 8> v_hird;

    Settings m_settings;
    LexiconSession m_lexicon;
    std::unique_ptr<AdRotationThread> m_ads;
    std::unique_ptr<Ui::TForm1> m_ui;
    std::unique_ptr<Ui::AboutPage> m_about;  // null until the page is first shown
    QTimer* m_clock;                         // Timer1
    QTimer* m_rotation;                      // Timer2
    TForm2* m_viewer = nullptr;              // Form2, made on first use
    HighlightDelegate* m_marks;              // the grid's painter of matched parts
    WindowFit* m_fit;                        // size, growth, the size remembered
    TextZoom* m_zoom;                        // the reading text's size
    std::array<QLabel*, 2> m_panels{};
    QString m_lastHint;
    bool m_started = false;
};
