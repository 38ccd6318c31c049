#include "onlinepage.h"

#include <api/api.h>

using namespace Qt::StringLiterals;

QString OnlinePage::statusText(const QJsonObject& element)
{
    const QString status = Api::string(element, u"status"_s);
    return status.isEmpty() ? u"在线"_s : status;
}

void OnlinePage::viewDidLoad()
{
    CommunityPage::viewDidLoad();
    Api::online(this, listCompletion(u"现在没有玩家在线。"_s, [this](const QJsonObject& element) {
        kv(displayName(element), statusText(element));
    }));
}
