/*
 * Puts a request field and button above the friend list. The list is asked for once, on load, so
 * sending a request does not refresh it.
 */
#include "friendspage.h"

#include <api/api.h>

#include <QLineEdit>

using namespace Qt::StringLiterals;

void FriendsPage::viewDidLoad()
{
    CommunityPage::viewDidLoad();
    m_field = textField(u"输入对方账号添加好友…"_s);
    softButton(u"发送好友申请"_s, &FriendsPage::tapAdd);
    Api::friends(this,
        listCompletion<Api::Friend>(u"还没有好友，先加一个吧。"_s,
            [this](const Api::Friend& member) { kv(member.displayName(), u"好友"_s); }));
}

void FriendsPage::tapAdd()
{
    // The field is null before viewDidLoad() has run or once it is deleted; that counts as empty
    // text and nothing is sent.
    const QString acc = trimmed(m_field ? m_field->text() : QString());
    if (acc.isEmpty())
        return;
    // The field keeps its text either way.
    Api::friendRequest(this, acc, actionCompletion(u"好友申请已发送 ✓"_s, u"发送失败"_s));
}
