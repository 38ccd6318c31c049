/*
 * Sends a typed code and tells the outcome in one status label. A tap sets the label to a prompt
 * or to the waiting text, and the answer replaces the latter with the gains or the error. The
 * request is detached, so a successful redemption renews the cached profile even after the page
 * has closed.
 */
#include "redeempage.h"

#include "profilerenewal.h"

#include <api/api.h>
#include <ui/fonts.h>
#include <ui/labels.h>
#include <ui/theme.h>

#include <QLabel>
#include <QLineEdit>

using namespace Qt::StringLiterals;

RedeemPage::RedeemPage(const QString& title, const QString& subtitle, const QString& icon)
    : CommunityPage(title, subtitle, icon)
    // Owned by the page from the start, so a page that is never shown frees it too.
    , m_result(new QLabel(this))
{
}

void RedeemPage::viewDidLoad()
{
    CommunityPage::viewDidLoad();
    m_field = textField(u"输入卡密，例如 KTL-XXXX-XXXX"_s);
    primaryButton(u"立即兑换"_s, &RedeemPage::tapRedeem);
    // Starts without text; tapRedeem() and showAnswer() set colour and text together, so no
    // message keeps the colour of the one before.
    styleLabel(m_result, QString(), Theme::good(), systemFont(14, QFont::Bold), Qt::AlignCenter);
    m_result->setWordWrap(true);
    add(m_result, 12);
}

QString RedeemPage::successText(const Api::Redemption& redeemed)
{
    // Gains below 1 are left out: 50 coins and 0 days give "兑换成功：+50 猫币", and 0 of both gives just
    // "兑换成功".
    QStringList gains;
    if (redeemed.coin >= 1)
        gains << u"+"_s + QString::number(redeemed.coin) + u" 猫币"_s;
    if (redeemed.days >= 1)
        gains << u"+"_s + QString::number(redeemed.days) + u" 天会员"_s;
    if (gains.isEmpty())
        return u"兑换成功"_s;
    return u"兑换成功："_s + gains.join(u"，"_s);
}

void RedeemPage::tapRedeem()
{
    // The field keeps what was typed, whatever the answer, so a refused code can be fixed.
    const QString code = trimmed(m_field ? m_field->text() : QString());
    if (code.isEmpty()) {
        setTextColor(m_result, Theme::warn());
        m_result->setText(u"先输入卡密"_s);
        return;
    }
    setTextColor(m_result, Theme::muted());
    m_result->setText(u"正在兑换…"_s);
    // The lambda may hold a bare this because the wrapper calls it only while its own QPointer to
    // the page is set.
    Api::redeem(Api::detached(), code,
        showThenRenewProfileOnSuccess<Api::Redemption>(
            this, [this](const Api::Result<Api::Redemption>& answer) { showAnswer(answer); }));
}

void RedeemPage::showAnswer(const Api::Result<Api::Redemption>& answer)
{
    if (!answer) {
        setTextColor(m_result, Theme::error());
        m_result->setText(answer.error());
        return;
    }
    setTextColor(m_result, Theme::good());
    m_result->setText(successText(*answer));
}
