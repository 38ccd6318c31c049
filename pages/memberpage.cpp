#include "memberpage.h"

#include <api/api.h>

using namespace Qt::StringLiterals;

QList<std::pair<QString, QString>> MemberPage::statusRows(const std::optional<Account>& fresh)
{
    // No account, or one without a role, is a plain player.
    const QString role = fresh && fresh->role ? *fresh->role : u"player"_s;
    const bool member = role == u"member"_s || role == u"admin"_s;
    return { { u"当前会员"_s, member ? u"已开通"_s : u"未开通"_s }, { u"会员等级"_s, role } };
}

void MemberPage::viewDidLoad()
{
    CommunityPage::viewDidLoad();
    // Only the fresh record counts, never the cache. Without a token the answer comes at
    // once, so the rows then stand above the text and the button.
    Api::refreshProfile(this, [this](std::optional<Account> fresh) {
        for (const auto& [key, value] : statusRows(fresh))
            kv(key, value);
    });
    paragraph(u"会员权益：专属头衔、每日额外猫币、签到翻倍、专属客服、会员徽章。\n\n"
              u"开通方式：网页端「星湾会员」页扫码开通，开通后 iOS 端登录同一账号即可生效。"_s);
    softButton(u"刷新会员状态"_s, &MemberPage::tapRefresh);
}

void MemberPage::tapRefresh()
{
    // The status rows stay as they are.
    Api::refreshProfile(this, [this](std::optional<Account>) { paragraph(u"已刷新 ✓"_s); });
}
