#pragma once

// Fixtures of the window layer: controls by object name, message boxes answered, addresses
// caught, offline settings.
#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

#include "corefixtures.h"
#include "settings.h"
#include "tform1.h"

// The main window's controls, found by their object names as the window declares them.
// A name that is missing stops the test run.
struct MainControls {
    QGroupBox* GroupBox1;
    QLabel* Label13;
    QLabel* Label14;
    QLabel* Label17;
    QTabWidget* PageControl1;
    QTableView* DBGrid1;
    QLineEdit* Edit1;
    QPushButton* BitBtn1;
    QPushButton* BitBtn2;
    QLabel* Label12;
    QMenu* Lehetsgek1;
    QAction* Lexikon1;
    QAction* Keress1;
    QAction* Bemutatkozs1;
    QAction* Kilps1;
    QTimer* Timer2;
};
MainControls ui(const QWidget& form);
// A control by object name, for those made later (the About page, the viewer).
QObject* control(const QObject& root, const QString& name);

// What a modal message box showed before the test answered it.
struct SeenBox {
    bool seen = false;
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList buttons;
    QString defaultButton;
    bool cancelled = false;  // set to stop waiting for a box that should not come
    // Lets a pending wait notice that the test that started it is over.
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
    SeenBox() = default;
    SeenBox(const SeenBox&) = delete;
    SeenBox& operator=(const SeenBox&) = delete;
    ~SeenBox() { *alive = false; }
};

// Catches every address handed to the desktop's opener (http, https, mailto) instead of
// starting a browser or mail program.
class OpenedAddresses : public QObject {
    Q_OBJECT
public:
    OpenedAddresses();
    ~OpenedAddresses() override;
    QStringList urls;
public Q_SLOTS:
    void handle(const QUrl& url);
};

// Waits (re-arming a short timer) until a QMessageBox is the active modal widget, records what it
// shows and presses the button `press` (a QMessageBox::StandardButton). Returns at once; the box
// is answered from the event loop that the code under test runs.
// `inspect` runs while the box is up, before the button is pressed.
void answerNextBox(SeenBox* seen, QMessageBox::StandardButton press,
                   std::function<void(QMessageBox*)> inspect = nullptr);

// The built-in settings with the advertisement server and the probe moved to a loopback port where
// nothing listens: a window under test never reaches an outside host.
struct Settings offlineSettings();

// The main window as a user meets it: started offline in a working directory of its own, then
// shown and exposed. Ask ready() before using the form.
struct ShownWindow {
    WorkDir wd;
    TForm1 form{offlineSettings()};
    bool ready() {
        if (!form.start()) return false;
        form.show();
        return QTest::qWaitForWindowExposed(&form);
    }
};
