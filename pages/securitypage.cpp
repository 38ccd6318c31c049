/*
 * Asks for the integrity check on each tap and adds a paragraph with its result; the list of
 * checked items is fixed text, shown before any scan.
 */
#include "securitypage.h"

#include "toolstexts.h"

#include <api/api.h>

using namespace Qt::StringLiterals;

void SecurityPage::viewDidLoad()
{
    CommunityPage::viewDidLoad();
    softButton(u"开始检测"_s, &SecurityPage::tapScan);
    paragraph(u"检测项：App 沙盒、本地存储、网络完整性、后端签名。"_s);
}

void SecurityPage::tapScan()
{
    Api::integrity(this,
        [this](bool ok, const QString& message) { paragraph(ToolsTexts::scanText(ok, message)); });
}
