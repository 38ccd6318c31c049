/*
 * Keeps one conversation partner in m_target, which loading and sending share. Loading sets it
 * from the account field; sending reads that field only while no partner is set. Answers are
 * appended as paragraphs, so loading twice shows the history twice.
 */
#include "dmpage.h"

#include <api/api.h>

#include <QLineEdit>

using namespace Qt::StringLiterals;

namespace {

QString fieldText(const QPointer<QLineEdit>& field) { return field ? field->text() : QString(); }

} // namespace

QString DMPage::messageText(const Api::DirectMessage& message)
{
    return message.sender() + u"："_s + message.text;
}

void DMPage::viewDidLoad()
{
    CommunityPage::viewDidLoad();
    m_accField = textField(u"对方账号"_s);
    m_textFieldBox = textField(u"消息内容"_s);
    softButton(u"发送"_s, &DMPage::tapSend);
    softButton(u"加载聊天记录"_s, &DMPage::tapLoad);
}

void DMPage::tapLoad()
{
    // Assigned before the check, so loading with a blank field drops the partner and the next send
    // reads the field again.
    m_target = trimmed(fieldText(m_accField));
    if (m_target.isEmpty())
        return;
    // An empty history appends nothing.
    Api::messages(this, m_target,
        listCompletion<Api::DirectMessage>(
            {}, [this](const Api::DirectMessage& message) { paragraph(messageText(message)); }));
}

void DMPage::tapSend()
{
    // After loading "a", typing "b" in the account field still sends to "a".
    if (m_target.isEmpty())
        m_target = trimmed(fieldText(m_accField));
    const QString text = trimmed(fieldText(m_textFieldBox));
    if (m_target.isEmpty() || text.isEmpty())
        return;
    // Both fields keep their text either way.
    Api::sendMessage(this, m_target, text, actionCompletion(u"已发送 ✓"_s, u"发送失败"_s));
}
