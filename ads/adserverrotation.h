#pragma once

#include <QDateTime>
#include <QString>
#include <functional>
#include <memory>

#include "adserverlink.h"

// What one rotation decided, handed from the worker to the window.
struct RotationResult {
    bool conn = false;   // the server was usable for this rotation
    bool shown = false;  // an advertisement from the server was drawn and counted
    QString title;       // the three lines of the strip (empty when nothing passed)
    QString text;
    QString link;
    QString error;  // an error after the server check; the strip keeps what it shows
    // The connection broke while counting: the server may have counted this showing.
    bool countUncertain = false;
    int pick = 0;        // ordinal drawn among the passing rows, from 1
    qlonglong azon = 0;  // the drawn advertisement
};

// One advertisement rotation against the server: check the link, judge the schedule for this
// moment, draw one of the passing advertisements at random (never the previous ordinal twice
// in a row when three or more pass), read its content and count the impression. Whatever goes
// wrong ends the rotation with its reason in the result; rotate() throws nothing.
class AdServerRotation {
public:
    using Clock = std::function<QDateTime()>;
    using Uniform = std::function<int(int n)>;  // 1 ... n

    AdServerRotation(AdServerParams server, ProbeParams probe, Clock clock = nullptr,
                     Uniform uniform = nullptr);
    ~AdServerRotation();

    RotationResult rotate() noexcept;
    void close() { m_link.close(); }
    AdServerLink& link() { return m_link; }

    // The text line: the lines whose flag is true, joined by single blanks.
    static QString textLine(const QVariant& a, const QVariant& flagA, const QVariant& b,
                            const QVariant& flagB, const QVariant& c, const QVariant& flagC);
    // A text from the server as the strip may show it: at most `limit` characters, and "…"
    // after a text that was cut.
    static QString bounded(const QString& text, int limit);

private:
    void rotateOnline(RotationResult& r);
    static void fail(RotationResult& r, const QString& error);

    AdServerLink m_link;
    Clock m_clock;
    Uniform m_uniform;
    int m_prevPick = 0;
};
