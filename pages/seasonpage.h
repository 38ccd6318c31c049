#pragma once

#include "communitypage.h"

// The season: its facts and the member's own standing, each block appended when its answer
// arrives (so in arrival order), with sign-up and reward claim. Opened for the season race
// and for the plain season page alike; only the header differs.
class SeasonPage : public CommunityPage {
    Q_OBJECT
public:
    SeasonPage(const QString& title, const QString& subtitle, const QString& icon, bool race);

    bool race() const { return m_race; }

    void tapSignup();
    void tapClaim();

protected:
    void viewDidLoad() override;

private:
    void showSeason(const std::optional<QJsonObject>& season, const std::optional<QString>& error);
    void showMine(const std::optional<QJsonObject>& mine);

    bool m_race;
};
