#include "windowfixtures.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDesktopServices>
#include <QTest>
#include <QUrl>

#include "corefixtures.h"
#include "settings.h"

namespace {

template <typename T>
T* named(const QObject& root, const char* name) {
    T* found = root.findChild<T*>(QLatin1String(name));
    if (!found) qFatal("no control named %s", name);
    return found;
}

// Every test program that makes a window remembers its user's window size and zoom in a
// directory of its own, made afresh each run: tests running side by side share nothing, and a
// developer's own remembered zoom can change no pixel a test counts.
const PrivateUserConfig userConfig;

}  // namespace

MainControls ui(const QWidget& form) {
    return MainControls{
        named<QGroupBox>(form, "GroupBox1"),     named<QLabel>(form, "Label13"),
        named<QLabel>(form, "Label14"),          named<QLabel>(form, "Label17"),
        named<QTabWidget>(form, "PageControl1"), named<QTableView>(form, "DBGrid1"),
        named<QLineEdit>(form, "Edit1"),         named<QPushButton>(form, "BitBtn1"),
        named<QPushButton>(form, "BitBtn2"),     named<QLabel>(form, "Label12"),
        named<QMenu>(form, "Lehetsgek1"),        named<QAction>(form, "Lexikon1"),
        named<QAction>(form, "Keress1"),         named<QAction>(form, "Bemutatkozs1"),
        named<QAction>(form, "Kilps1"),          named<QTimer>(form, "Timer2")};
}

QObject* control(const QObject& root, const QString& name) {
    return root.findChild<QObject*>(name);
}
OpenedAddresses::OpenedAddresses() {
    for (const char* scheme : {"http", "https", "mailto", "file"})
        QDesktopServices::setUrlHandler(QLatin1String(scheme), this, "handle");
}

OpenedAddresses::~OpenedAddresses() {
    for (const char* scheme : {"http", "https", "mailto", "file"})
        QDesktopServices::unsetUrlHandler(QLatin1String(scheme));
}

void OpenedAddresses::handle(const QUrl& url) {
    urls << url.toString();
}

void answerNextBox(SeenBox* seen, QMessageBox::StandardButton press,
                   std::function<void(QMessageBox*)> inspect) {
    if (seen->cancelled) return;
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) {
        QTimer::singleShot(10, [seen, alive = seen->alive, press, inspect] {
            if (*alive) answerNextBox(seen, press, inspect);
        });
        return;
    }
    if (inspect) inspect(box);
    seen->seen = true;
    seen->title = box->windowTitle();
    seen->text = box->text();
    seen->icon = box->icon();
    seen->buttons.clear();
    for (QAbstractButton* b : box->buttons()) seen->buttons << b->text();
    seen->defaultButton = box->defaultButton() ? box->defaultButton()->text() : QString();
    QAbstractButton* target = box->button(press);
    QVERIFY2(target, "the box lacks the button the test wants to press");
    target->click();
}

Settings offlineSettings() {
    Settings s = Settings::builtIn();
    s.adServer.host = QStringLiteral("127.0.0.1");
    s.adServer.port = 1;
    s.probe.host = QStringLiteral("127.0.0.1");
    s.probe.port = 1;
    return s;
}
