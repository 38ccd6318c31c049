#pragma once

#include "communitypage.h"

#include <api/records.h>

// The administrators' operation log; the backend decides who may read it.
class AdminLogPage : public CommunityPage {
    Q_OBJECT
public:
    using CommunityPage::CommunityPage;

    // One entry as shown: time, two blanks, account, a line break, then the text or action.
    static QString entryText(const Api::LogEntry& entry);

protected:
    void viewDidLoad() override;
};
