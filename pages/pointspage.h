#pragma once

#include "communitypage.h"

#include <api/records.h>

#include <QLineEdit>
#include <QPointer>

// 小鱼干: the daily sign-in, the exchange into 猫币 and two rows with the balance and
// whether today's sign-in is done (fetched once, not updated after an action).
class PointsPage : public CommunityPage {
    Q_OBJECT
public:
    using CommunityPage::CommunityPage;

    void tapSignin();
    void tapExchange();

    QLineEdit* field() const { return m_field; }

protected:
    void viewDidLoad() override;

private:
    void showPoints(const Api::Result<Api::PointsBalance>& points);

    QPointer<QLineEdit> m_field;
};
