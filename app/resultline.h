#pragma once

#include <QWidget>
#include <optional>

class QLabel;
class QPushButton;

// The line under the grid that says how a search came out: how many hits or "Nincs találat",
// and, when the forgiving search would find more than the written one, an offer to run that one:
// "Nincs találat; ékezet és kis/nagybetű nélkül: N" in place of the count when the written search
// found nothing, "ékezet és kis/nagybetű nélkül: N" beside the count when it found fewer. The
// offer takes a click, Enter or Space. The full list needs no such line: it is then hidden.
class ResultLine : public QWidget {
    Q_OBJECT
public:
    explicit ResultLine(QWidget* parent = nullptr);

    void showFullList();
    // count: the search's hits; forgivingCount: what the forgiving search would find, given
    // only after a written search.
    void showSearch(qint64 count, std::optional<qint64> forgivingCount = std::nullopt);
    bool offerShown() const;
    QPushButton* offerButton() const { return m_offer; }

    static QString countText(qint64 count);
    // The offer, alone (count 0) or beside the count.
    static QString offerText(qint64 forgivingCount, qint64 count = 0);

Q_SIGNALS:
    void offerTaken();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLabel* m_count;
    QPushButton* m_offer;
};
