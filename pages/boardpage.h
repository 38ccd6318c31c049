#pragma once

#include "communitypage.h"

#include <QPointer>

class QLineEdit;

// The message board: a field and "发布留言" above the messages, one paragraph each.
class BoardPage : public CommunityPage {
    Q_OBJECT
public:
    using CommunityPage::CommunityPage;

    QLineEdit* field() const { return m_field; }

    void tapPost();

protected:
    void viewDidLoad() override;

private:
    QPointer<QLineEdit> m_field;
};
