#include "adminlogpage.h"

#include <api/api.h>

using namespace Qt::StringLiterals;

QString AdminLogPage::entryText(const QJsonObject& entry)
{
    QString what = Api::string(entry, u"text"_s);
    if (what.isEmpty())
        what = Api::string(entry, u"action"_s);
    return Api::string(entry, u"time"_s) + u"  "_s + Api::string(entry, u"acc"_s) + u"\n"_s + what;
}

void AdminLogPage::viewDidLoad()
{
    CommunityPage::viewDidLoad();
    Api::request(this, u"GET"_s, u"/api/admin/logs?limit=40"_s, std::nullopt,
        [this](std::optional<QJsonObject> object, std::optional<QString> error) {
            if (error) {
                paragraph(u"读取失败："_s + *error);
                return;
            }
            const QList<QJsonObject> entries = Api::array(object, u"list"_s);
            if (entries.isEmpty()) {
                paragraph(u"暂无记录（或当前账号不是管理员）。"_s);
                return;
            }
            for (const QJsonObject& entry : entries)
                paragraph(entryText(entry));
        });
}
