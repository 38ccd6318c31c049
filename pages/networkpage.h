#pragma once

#include "communitypage.h"

// The latency test: three probes at once, one paragraph with their times.
class NetworkPage : public CommunityPage {
    Q_OBJECT
public:
    using CommunityPage::CommunityPage;

    void tapTest();

protected:
    void viewDidLoad() override;
};
