#pragma once

#include "communitypage.h"

#include <api/account.h>

#include <optional>

// The member's own record: six rows from a fresh profile (or the cache), and a refresh button.
class ProfilePage : public CommunityPage {
    Q_OBJECT
public:
    using CommunityPage::CommunityPage;

    void tapRefresh();

    // The six rows (key, value) for an account, or for none at all.
    static QList<std::pair<QString, QString>> accountRows(const std::optional<Account>& account);

protected:
    void viewDidLoad() override;

private:
    void showAccount(const std::optional<Account>& fresh);
};
