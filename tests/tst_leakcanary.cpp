// Leaks on purpose. The sanitizer run expects LeakSanitizer to report this leak with the suite's
// suppressions in force: a suppression broad enough to hide it would hide leaks of ours too.
#include <QTest>
#include <cstring>

class TestLeakCanary : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void deliberateLeak() {
        auto* lost = new char[4000];
        std::memset(lost, 1, 4000);
        QVERIFY(lost[3999] == 1);
        lost = nullptr;  // the only pointer is gone before the process ends
    }
};

QTEST_GUILESS_MAIN(TestLeakCanary)
#include "tst_leakcanary.moc"
