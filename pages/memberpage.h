#pragma once

#include "communitypage.h"

#include <api/account.h>

// Membership: what it brings, how to get it, and the member's status from a fresh profile.
class MemberPage : public CommunityPage {
    Q_OBJECT
public:
    using CommunityPage::CommunityPage;

    void tapRefresh();

    // The rows "当前会员" and "会员等级" for a freshly returned account, or for none.
    static QList<std::pair<QString, QString>> statusRows(const std::optional<Account>& fresh);

protected:
    void viewDidLoad() override;
};
