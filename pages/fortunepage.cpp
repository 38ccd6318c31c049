/*
 * Works out the fortune locally from the cached account name and the page's date while the view
 * loads, and shows it as three rows.
 */
#include "fortunepage.h"

#include "fortune.h"

#include <api/authstore.h>

using namespace Qt::StringLiterals;

FortunePage::FortunePage(
    const QString& title, const QString& subtitle, const QString& icon, QDate today)
    : CommunityPage(title, subtitle, icon)
    , m_today(today)
{
}

void FortunePage::viewDidLoad()
{
    CommunityPage::viewDidLoad();
    const std::optional<Account> account = AuthStore::account();
    const QString name = account ? account->name() : QString();
    const int dayOfYear = m_today.dayOfYear();
    // dayOfYear() is 0 for an invalid date, which then counts as day 1. The year is not part of
    // the seed, and without an account the day alone decides.
    const Fortune f = fortuneFor(fortuneSeed(name, dayOfYear > 0 ? dayOfYear : 1));
    kv(u"今日运势"_s, f.fortune);
    kv(u"幸运玩法"_s, f.game);
    kv(u"幸运颜色"_s, f.colour);
    paragraph(u"运势每天 0 点刷新，和账号绑定。\n仅供参考，别太当真，开心最重要。"_s);
}
