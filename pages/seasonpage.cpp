#include "seasonpage.h"

#include <api/api.h>

using namespace Qt::StringLiterals;

namespace {

QString orDefault(const QString& text, const QString& fallback)
{
    return text.isEmpty() ? fallback : text;
}

} // namespace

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
    Api::season(this, [this](std::optional<QJsonObject> season, std::optional<QString> error) {
        showSeason(season, error);
    });
    Api::seasonMe(
        this, [this](std::optional<QJsonObject> mine, std::optional<QString>) { showMine(mine); });
}

void SeasonPage::showSeason(
    const std::optional<QJsonObject>& season, const std::optional<QString>& error)
{
    if (error) {
        paragraph(*error);
        return;
    }
    if (!season) {
        paragraph(u"暂时没有赛季数据。"_s);
        return;
    }
    kv(u"赛季名称"_s, orDefault(Api::string(season, u"name"_s), u"第 1 赛季"_s));
    kv(u"状态"_s, orDefault(Api::string(season, u"status"_s), u"进行中"_s));
    kv(u"报名人数"_s, QString::number(Api::integer(season, u"signups"_s)));
    kv(u"我的段位"_s, orDefault(Api::string(season, u"rank"_s), u"暂无"_s));
}

void SeasonPage::showMine(const std::optional<QJsonObject>& mine)
{
    // An error or an answer without an object shows nothing.
    if (!mine)
        return;
    kv(u"我的报名"_s, mine->value(u"signed"_s) == QJsonValue(true) ? u"已报名"_s : u"未报名"_s);
    kv(u"我的积分"_s, QString::number(Api::integer(mine, u"points"_s)));
}

void SeasonPage::tapSignup()
{
    Api::seasonSignup(this, actionCompletion(u"报名成功 ✓"_s, u"报名失败"_s));
}

void SeasonPage::tapClaim()
{
    Api::seasonClaim(this, actionCompletion(u"奖励已领取 ✓"_s, u"领取失败"_s));
}
