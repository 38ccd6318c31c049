#pragma once

#include "communitypage.h"

#include <api/records.h>

#include <QStringList>

class SegmentedControl;

// The leaderboard: a segmented switch 猫币 / 连胜 / 等级 and one key-value row per player,
// ranked by the selected key. Every switch reloads the rows below it.
class RankPage : public CommunityPage {
    Q_OBJECT
public:
    // With its own header texts: "连胜排行", "猫币 · 连胜 · 等级", 🏆.
    explicit RankPage(QWidget* parent = nullptr);
    RankPage(const QString& title, const QString& subtitle, const QString& icon,
        QWidget* parent = nullptr);

    SegmentedControl* switchRow() const { return m_switchRow; }
    // The ranking key of each segment, in segment order.
    const QStringList& keys() const { return m_keys; }

    void changed();
    // Clears every row below the switch and asks for the selected ranking.
    void load();

    // A row's value: the entry's text under `key` ("level" for any other key), "-" when empty.
    static QString rowValue(const Api::RankEntry& entry, const QString& key);

protected:
    void viewDidLoad() override;

private:
    SegmentedControl* m_switchRow;
    const QStringList m_keys;
    // Answers may come back in any order: only the answer to the latest load is shown.
    quint64 m_loadTicket = 0;
};
