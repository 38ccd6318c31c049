#pragma once

#include "communitypage.h"

#include <api/records.h>

#include <QPointer>

class QLineEdit;

// Direct messages with one other player. The partner is fixed by "加载聊天记录" (or by the
// first send) and stays until the next load, whatever the account field says meanwhile.
class DMPage : public CommunityPage {
    Q_OBJECT
public:
    using CommunityPage::CommunityPage;

    QLineEdit* accField() const { return m_accField; }
    QLineEdit* textFieldBox() const { return m_textFieldBox; }
    // The current conversation partner; empty until chosen.
    QString target() const { return m_target; }

    void tapSend();
    void tapLoad();

    // A message as shown: the sender ("from", else "acc"), "：", the text.
    static QString messageText(const Api::DirectMessage& message);

protected:
    void viewDidLoad() override;

private:
    QPointer<QLineEdit> m_accField;
    QPointer<QLineEdit> m_textFieldBox;
    QString m_target;
};
