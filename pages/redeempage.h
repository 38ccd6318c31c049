#pragma once

#include "communitypage.h"

#include <api/records.h>

#include <QLineEdit>
#include <QPointer>

class QLabel;

// Redeem codes: a field, "立即兑换" and one status line that each answer rewrites.
class RedeemPage : public CommunityPage {
    Q_OBJECT
public:
    RedeemPage(const QString& title, const QString& subtitle, const QString& icon);

    void tapRedeem();

    QLineEdit* field() const { return m_field; }
    QLabel* result() const { return m_result; }

    // The status line after a successful redemption: "兑换成功", followed by the gains
    // (coins, then days of membership) when the answer names any.
    static QString successText(const Api::Redemption& gains);

protected:
    void viewDidLoad() override;

private:
    void showAnswer(const Api::Result<Api::Redemption>& answer);

    QPointer<QLineEdit> m_field;
    QLabel* m_result;
};
