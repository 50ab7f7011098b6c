#include "adrotation.h"

#include <QRandomGenerator>
#include <QStringList>

#include "adfilter.h"

namespace {

bool truthy(const QVariant& v) {
    bool ok = false;
    return !v.isNull() && v.toLongLong(&ok) != 0 && ok;
}

QString text(const std::optional<QSqlRecord>& row, const char* column) {
    if (!row) return QString();
    const QVariant v = row->value(QLatin1String(column));
    return v.isNull() ? QString() : v.toString();
}

QVariant value(const std::optional<QSqlRecord>& row, const char* column) {
    return row ? row->value(QLatin1String(column)) : QVariant();
}

}  // namespace

AdRotation::AdRotation(AdServerParams server, ProbeParams probe, Clock clock, Uniform uniform)
    : m_link(std::move(server), std::move(probe)),
      m_clock(std::move(clock)),
      m_uniform(std::move(uniform)) {
    if (!m_clock) m_clock = [] { return QDateTime::currentDateTime(); };
    if (!m_uniform)
        m_uniform = [](int n) { return int(QRandomGenerator::global()->bounded(n)) + 1; };
}

AdRotation::~AdRotation() = default;

int AdRotation::draw(int passing, int previous, const Uniform& uniform) {
    int pick = 0;
    do {
        pick = uniform(passing);
    } while (passing >= 3 && pick == previous);
    return pick;
}

QString AdRotation::textLine(const QVariant& a, const QVariant& flagA, const QVariant& b,
                             const QVariant& flagB, const QVariant& c, const QVariant& flagC) {
    QStringList shown;
    const std::pair<const QVariant*, const QVariant*> lines[] = {
        {&a, &flagA}, {&b, &flagB}, {&c, &flagC}};
    for (const auto& [line, flag] : lines)
        if (truthy(*flag)) shown << (line->isNull() ? QString() : line->toString());
    return shown.join(QLatin1Char(' '));
}

RotationResult AdRotation::rotate() {
    RotationResult r;
    // Whatever goes wrong on the worker (an allocation included) ends this rotation with an
    // error; the strip keeps what it shows and the program goes on.
    try {
        r.conn = m_link.checkAdServer();
        if (!r.conn) return r;
        const QDateTime now = m_clock();
        const AdFilter filter(AdFilter::textFor(now));
        QVariant azon;
        int pick = 0;
        {
            const std::vector<QSqlRecord> passing = m_link.refreshSchedule(now, filter);
            if (passing.empty()) return r;
            pick = draw(int(passing.size()), m_prevPick, m_uniform);
            m_prevPick = pick;
            azon = passing[size_t(pick - 1)].value(QStringLiteral("AZON"));
        }
        r.azon = azon.toLongLong();
        std::optional<QSqlRecord> ad;
        try {
            ad = m_link.showAndCount(azon);
        } catch (const AdServerError&) {
            r.countUncertain = m_link.countUncertain();
            throw;
        }
        r.title = text(ad, "CIM");
        r.text = textLine(value(ad, "SORA"), value(ad, "AMEGJELEN"), value(ad, "SORB"),
                          value(ad, "BMEGJELEN"), value(ad, "SORC"), value(ad, "CMEGJELEN"));
        r.link = text(ad, "LINK");
        r.shown = true;
        r.pick = pick;
    } catch (const std::exception& e) {
        fail(r, QString::fromStdString(e.what()));
    } catch (...) {
        fail(r, QStringLiteral("unexpected error on the advertisement worker"));
    }
    return r;
}

void AdRotation::fail(RotationResult& r, const QString& error) {
    r.shown = false;
    r.title.clear();
    r.text.clear();
    r.link.clear();
    r.pick = 0;
    r.error = error;
    if (!r.countUncertain) r.azon = 0;  // kept only to say which counter may have moved
}
