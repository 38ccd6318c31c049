/*
 * Runs the tool buttons, whose answers all go into one label that each tap overwrites. The device
 * tap has its text at once. The other three show a waiting line, start a request and replace the
 * line from a callback; ToolsTexts does the wording.
 */
#include "toolspage.h"

#include "toolstexts.h"

#include <api/api.h>
#include <api/authstore.h>
#include <ui/fonts.h>
#include <ui/labels.h>
#include <ui/theme.h>

#include <QLabel>

using namespace Qt::StringLiterals;

ToolsPage::ToolsPage(const QString& title, const QString& subtitle, const QString& icon)
    : CommunityPage(title, subtitle, icon)
    , m_output(new QLabel(this)) // owned before it becomes a row
{
}

void ToolsPage::viewDidLoad()
{
    CommunityPage::viewDidLoad();
    softButton(u"设备信息"_s, &ToolsPage::tapDevice);
    softButton(u"网络加速测试"_s, &ToolsPage::tapNetwork);
    softButton(u"安全检测"_s, &ToolsPage::tapSecurity);
    softButton(u"服务器诊断（看真实原因）"_s, &ToolsPage::tapDiag);
    styleLabel(m_output, {}, Theme::ink(), monospacedSystemFont(12), Qt::AlignLeft | Qt::AlignTop);
    // Server messages and failure reasons have no fixed length, so long lines have to wrap.
    m_output->setWordWrap(true);
    add(m_output, 10);
}

void ToolsPage::tapDevice()
{
    m_output->setText(ToolsTexts::deviceLines(ToolsTexts::readDeviceFacts()).join(u'\n'));
}

void ToolsPage::tapNetwork()
{
    // The waiting line goes in before the request starts, so the answer replaces it and not the
    // other way round.
    m_output->setText(u"正在测速…"_s);
    Api::ping(this, [this](qint64 ms) { m_output->setText(ToolsTexts::latencyText(ms)); });
}

void ToolsPage::tapSecurity()
{
    m_output->setText(u"正在检测…"_s);
    Api::integrity(this, [this](bool ok, const QString& message) {
        m_output->setText(ToolsTexts::integrityText(ok, message));
    });
}

void ToolsPage::tapDiag()
{
    m_output->setText(u"正在诊断…"_s);
    // A closed page has no label left to write to, so its answer is dropped like any other.
    Api::health(this, [this](bool ok, const QString& text, qint64 ms) {
        // Account and login state are read when the answer arrives, not at the tap, so a login or
        // logout in between shows.
        const std::optional<Account> account = AuthStore::account();
        m_output->setText(
            ToolsTexts::diagnosisText(Api::base(), ok, text, ms, AuthStore::loggedIn(),
                account ? std::optional<QString>(account->name()) : std::nullopt));
    });
}
