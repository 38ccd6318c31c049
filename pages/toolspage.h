#pragma once

#include "communitypage.h"

class QLabel;

// The tool box: device facts, a quick latency test, the backend check and the server
// diagnosis. One output label shows the last tool's text.
class ToolsPage : public CommunityPage {
    Q_OBJECT
public:
    ToolsPage(const QString& title, const QString& subtitle, const QString& icon);

    void tapDevice();
    void tapNetwork();
    void tapSecurity();
    void tapDiag();

    QLabel* output() const { return m_output; }

protected:
    void viewDidLoad() override;

private:
    QLabel* m_output;
};
