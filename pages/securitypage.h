#pragma once

#include "communitypage.h"

// The security scan: fixed local lines and the backend's integrity answer.
class SecurityPage : public CommunityPage {
    Q_OBJECT
public:
    using CommunityPage::CommunityPage;

    void tapScan();

protected:
    void viewDidLoad() override;
};
