/*
 * Asks once, when the view loads, who is online and turns each record into a row; later changes do
 * not reach an open page.
 */
#include "onlinepage.h"

#include <api/api.h>

using namespace Qt::StringLiterals;

QString OnlinePage::statusText(const Api::OnlineMember& member)
{
    return member.status.isEmpty() ? u"在线"_s : member.status;
}

void OnlinePage::viewDidLoad()
{
    CommunityPage::viewDidLoad();
    Api::online(this,
        listCompletion<Api::OnlineMember>(
            u"现在没有玩家在线。"_s, [this](const Api::OnlineMember& member) {
                kv(member.displayName(), statusText(member));
            }));
}
