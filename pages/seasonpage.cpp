/*
 * Fetches the season and the member's standing side by side and turns each answer into rows.
 * Sign-up and claim only report their outcome and fetch nothing again, so a row such as 我的报名 keeps
 * the state it had when its answer came.
 */
#include "seasonpage.h"

#include <api/api.h>

using namespace Qt::StringLiterals;

namespace {

// Stands in for a text the backend left empty, so that its row does not end up without a value.
QString orDefault(const QString& text, const QString& fallback)
{
    return text.isEmpty() ? fallback : text;
}

} // namespace

// The race flag is only kept for race(); no request or row here depends on it.
SeasonPage::SeasonPage(
    const QString& title, const QString& subtitle, const QString& icon, bool race)
    : CommunityPage(title, subtitle, icon)
    , m_race(race)
{
}

void SeasonPage::viewDidLoad()
{
    CommunityPage::viewDidLoad();
    softButton(u"报名参赛"_s, &SeasonPage::tapSignup);
    softButton(u"领取奖励"_s, &SeasonPage::tapClaim);
    // Both go out at once; neither waits for the other.
    Api::season(this, [this](const Api::Result<Api::Season>& season) { showSeason(season); });
    Api::seasonMe(this, [this](const Api::Result<Api::SeasonStanding>& mine) { showMine(mine); });
}

void SeasonPage::showSeason(const Api::Result<Api::Season>& season)
{
    // Of the two fetches only this one reports a failure: if both fail, the page shows a single
    // error text, as showMine() stays silent.
    if (!season) {
        paragraph(season.error());
        return;
    }
    kv(u"赛季名称"_s, orDefault(season->name, u"第 1 赛季"_s));
    kv(u"状态"_s, orDefault(season->status, u"进行中"_s));
    kv(u"报名人数"_s, QString::number(season->signups));
    kv(u"我的段位"_s, orDefault(season->rank, u"暂无"_s));
}

void SeasonPage::showMine(const Api::Result<Api::SeasonStanding>& mine)
{
    // An error shows nothing.
    if (!mine)
        return;
    kv(u"我的报名"_s, mine->signedUp ? u"已报名"_s : u"未报名"_s);
    kv(u"我的积分"_s, QString::number(mine->points));
}

void SeasonPage::tapSignup()
{
    Api::seasonSignup(this, actionCompletion(u"报名成功 ✓"_s, u"报名失败"_s));
}

void SeasonPage::tapClaim()
{
    Api::seasonClaim(this, actionCompletion(u"奖励已领取 ✓"_s, u"领取失败"_s));
}
