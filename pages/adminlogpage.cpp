/*
 * Asks for the log once, when the page loads, and appends a paragraph per entry in the order
 * received.
 */
#include "adminlogpage.h"

#include <api/api.h>

using namespace Qt::StringLiterals;

QString AdminLogPage::entryText(const Api::LogEntry& entry)
{
    // An entry without text shows its action instead, so the second line is blank only when both
    // are empty.
    const QString what = entry.text.isEmpty() ? entry.action : entry.text;
    return entry.time + u"  "_s + entry.acc + u"\n"_s + what;
}

void AdminLogPage::viewDidLoad()
{
    CommunityPage::viewDidLoad();
    Api::adminLog(this, [this](const Api::Result<QList<Api::LogEntry>>& entries) {
        if (!entries) {
            paragraph(u"读取失败："_s + entries.error());
            return;
        }
        if (entries->isEmpty()) {
            paragraph(u"暂无记录（或当前账号不是管理员）。"_s);
            return;
        }
        for (const Api::LogEntry& entry : *entries)
            paragraph(entryText(entry));
    });
}
