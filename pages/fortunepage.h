#pragma once

#include "communitypage.h"

#include <QDate>

// Today's fortune, lucky game and colour for the signed-in name; computed once per opening.
class FortunePage : public CommunityPage {
    Q_OBJECT
public:
    // `today` is the local date the fortune is for (tests pass a fixed one).
    FortunePage(const QString& title, const QString& subtitle, const QString& icon,
        QDate today = QDate::currentDate());

protected:
    void viewDidLoad() override;

private:
    QDate m_today;
};
