#pragma once

#include "communitypage.h"

#include <QPointer>

class QLineEdit;

// The friend list with a box to ask someone to be a friend.
class FriendsPage : public CommunityPage {
    Q_OBJECT
public:
    using CommunityPage::CommunityPage;

    QLineEdit* field() const { return m_field; }

    void tapAdd();

protected:
    void viewDidLoad() override;

private:
    QPointer<QLineEdit> m_field;
};
