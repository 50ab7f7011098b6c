#include "adserverrotation.h"

#include <QRandomGenerator>
#include <QStringList>

#include "reservoirdraw.h"
#include "schedulerule.h"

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

AdServerRotation::AdServerRotation(AdServerParams server, ProbeParams probe, Clock clock,
                                   Uniform uniform)
    : m_link(std::move(server), std::move(probe)),
      m_clock(std::move(clock)),
      m_uniform(std::move(uniform)) {
    if (!m_clock) m_clock = [] { return QDateTime::currentDateTime(); };
    if (!m_uniform)
        m_uniform = [](int n) { return int(QRandomGenerator::global()->bounded(n)) + 1; };
}

AdServerRotation::~AdServerRotation() = default;

QString AdServerRotation::textLine(const QVariant& a, const QVariant& flagA, const QVariant& b,
                                   const QVariant& flagB, const QVariant& c,
                                   const QVariant& flagC) {
    QStringList shown;
    const std::pair<const QVariant*, const QVariant*> lines[] = {
        {&a, &flagA}, {&b, &flagB}, {&c, &flagC}};
    for (const auto& [line, flag] : lines)
        if (truthy(*flag)) shown << (line->isNull() ? QString() : line->toString());
    return shown.join(QLatin1Char(' '));
}

QString AdServerRotation::bounded(const QString& text, int limit) {
    if (text.size() <= limit) return text;
    qsizetype cut = limit;
    if (text[cut - 1].isHighSurrogate()) --cut;  // never half a character
    return text.left(cut) + QChar(0x2026);
}

RotationResult AdServerRotation::rotate() noexcept {
    RotationResult r;
    // The one boundary for whatever goes wrong on the worker (an allocation included): the
    // rotation ends with an error, the strip keeps what it shows and the program goes on.
    try {
        rotateOnline(r);
    } catch (const std::exception& e) {
        fail(r, QString::fromStdString(e.what()));
    } catch (...) {
        fail(r, QStringLiteral("unexpected error on the advertisement worker"));
    }
    return r;
}

void AdServerRotation::rotateOnline(RotationResult& r) {
    r.conn = m_link.checkAdServer();
    if (!r.conn) return;
    const ScheduleRule rule(m_clock());
    ReservoirDraw draw(m_prevPick, m_uniform);
    m_link.readSchedule(rule, [&](const QSqlRecord& row) {
        bool ok = false;
        const qlonglong azon = row.value(QStringLiteral("AZON")).toLongLong(&ok);
        if (!ok) throw AdServerError(QStringLiteral("tbl_Hdetes_sum: AZON is not a number"));
        draw.offer(azon);
    });
    if (draw.count() == 0) return;
    m_prevPick = draw.pick();
    r.azon = draw.azon();
    std::optional<QSqlRecord> ad;
    try {
        ad = m_link.showAndCount(r.azon);
    } catch (const AdServerError&) {
        r.countUncertain = m_link.countUncertain();
        throw;
    }
    r.title = bounded(text(ad, "CIM"), AdServerLink::kTextLimit);
    r.text = bounded(textLine(value(ad, "SORA"), value(ad, "AMEGJELEN"), value(ad, "SORB"),
                              value(ad, "BMEGJELEN"), value(ad, "SORC"), value(ad, "CMEGJELEN")),
                     AdServerLink::kTextLimit);
    // A cut address would open another page: a link longer than any the strip takes is left
    // out, so that nothing opens.
    const QString link = text(ad, "LINK");
    r.link = link.size() > AdServerLink::kLinkLimit ? QString() : link;
    r.shown = true;
    r.pick = m_prevPick;
}

void AdServerRotation::fail(RotationResult& r, const QString& error) {
    r.shown = false;
    r.title.clear();
    r.text.clear();
    r.link.clear();
    r.pick = 0;
    r.error = error;
    if (!r.countUncertain) r.azon = 0;  // kept only to say which counter may have moved
}
