#include "profilepage.h"

#include <api/api.h>
#include <api/authstore.h>

using namespace Qt::StringLiterals;

QList<std::pair<QString, QString>> ProfilePage::accountRows(const std::optional<Account>& account)
{
    if (!account) {
        return { { u"账号"_s, u"-"_s }, { u"昵称"_s, u"-"_s }, { u"头衔"_s, u"未佩戴"_s },
            { u"身份"_s, u"player"_s }, { u"猫币"_s, u"0"_s }, { u"小鱼干"_s, u"0"_s } };
    }
    const Account& a = *account;
    const QString title = a.title.value_or(QString());
    return {
        { u"账号"_s, a.name() },
        { u"昵称"_s, a.nick.value_or(u"-"_s) },
        { u"头衔"_s, title.isEmpty() ? u"未佩戴"_s : title },
        { u"身份"_s, a.role.value_or(u"player"_s) },
        { u"猫币"_s, QString::number(a.coin.value_or(0)) },
        { u"小鱼干"_s, QString::number(a.fish.value_or(0)) },
    };
}

void ProfilePage::viewDidLoad()
{
    CommunityPage::viewDidLoad();
    // Without a token the answer comes at once, so the rows then stand above the button.
    Api::refreshProfile(this, [this](std::optional<Account> fresh) { showAccount(fresh); });
    softButton(u"刷新资料"_s, &ProfilePage::tapRefresh);
}

void ProfilePage::showAccount(const std::optional<Account>& fresh)
{
    const std::optional<Account> account = fresh ? fresh : AuthStore::account();
    for (const auto& [key, value] : accountRows(account))
        kv(key, value);
}

void ProfilePage::tapRefresh()
{
    // The rows stay as they are; the new record reaches the cache.
    Api::refreshProfile(this, [this](std::optional<Account>) { paragraph(u"已刷新 ✓"_s); });
}
