/*
 * Offers the sign-in and the exchange, and shows the balance fetched on load. Both actions go out
 * detached through one wrapper, which shows the outcome if the page is still open and then renews
 * the cached profile.
 */
#include "pointspage.h"

#include "exchangeamount.h"
#include "profilerenewal.h"

#include <api/api.h>

#include <QLineEdit>

using namespace Qt::StringLiterals;

void PointsPage::viewDidLoad()
{
    CommunityPage::viewDidLoad();
    softButton(u"每日签到"_s, &PointsPage::tapSignin);
    m_field = textField(u"兑换数量（小鱼干）"_s);
    // Only a hint to on-screen keyboards: a hardware keyboard or a paste can still enter other
    // characters, so tapExchange() parses the text itself.
    m_field->setInputMethodHints(Qt::ImhDigitsOnly); // the number pad
    primaryButton(u"兑换成猫币"_s, &PointsPage::tapExchange);
    Api::points(
        this, [this](const Api::Result<Api::PointsBalance>& points) { showPoints(points); });
}

void PointsPage::showPoints(const Api::Result<Api::PointsBalance>& points)
{
    // An error shows nothing.
    if (!points)
        return;
    kv(u"当前小鱼干"_s, QString::number(points->fish));
    kv(u"今日已签到"_s, points->signedToday ? u"是"_s : u"否"_s);
}

void PointsPage::tapSignin()
{
    Api::pointsSignin(Api::detached(),
        showThenRenewProfile(this, actionCompletion(u"签到成功 ✓"_s, u"签到失败"_s)));
}

void PointsPage::tapExchange()
{
    // "+5" gives 5, while "0", "-5", " 5" and an empty field give no amount and lead to the
    // prompt.
    const std::optional<qint64> amount = parseExchangeAmount(m_field ? m_field->text() : QString());
    if (!amount) {
        paragraph(u"请输入要兑换的小鱼干数量。"_s);
        return;
    }
    Api::pointsExchange(Api::detached(), *amount,
        showThenRenewProfile(this, actionCompletion(u"兑换成功 ✓"_s, u"兑换失败"_s)));
}
