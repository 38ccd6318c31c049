#pragma once

#include "communitypage.h"

// Download links for the other editions; the addresses are settings of the build.
class DownloadPage : public CommunityPage {
    Q_OBJECT
public:
    using CommunityPage::CommunityPage;

    void openIPA();
    void openWindows();

    static QString ipaAddress();
    static QString windowsAddress();

protected:
    void viewDidLoad() override;
};
