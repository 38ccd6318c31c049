#pragma once

#include "communitypage.h"

#include <api/records.h>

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
    void showSeason(const Api::Result<Api::Season>& season);
    void showMine(const Api::Result<Api::SeasonStanding>& mine);

    bool m_race;
};
