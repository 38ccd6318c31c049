#pragma once

#include "communitypage.h"

#include <api/records.h>

// The players online now: one key-value row each, name and status.
class OnlinePage : public CommunityPage {
    Q_OBJECT
public:
    using CommunityPage::CommunityPage;

    // "status" when non-empty, else "在线".
    static QString statusText(const Api::OnlineMember& member);

protected:
    void viewDidLoad() override;
};
