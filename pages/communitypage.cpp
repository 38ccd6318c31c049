#include "communitypage.h"

QString CommunityPage::trimmed(const QString& text)
{
    // QString::trimmed() removes the Unicode white space set, line breaks included.
    return text.trimmed();
}

QLabel* CommunityPage::showAction(
    const Api::Result<void>& result, const QString& successText, const QString& failureText)
{
    if (result)
        return paragraph(successText);
    // An empty text from the backend would show as an empty card: the failure text says more.
    return paragraph(result.error().isEmpty() ? failureText : result.error());
}

std::function<void(Api::Result<void>)> CommunityPage::actionCompletion(
    QString successText, QString failureText, std::function<void()> afterSuccess)
{
    return [this, successText = std::move(successText), failureText = std::move(failureText),
               afterSuccess = std::move(afterSuccess)](const Api::Result<void>& result) {
        if (result && afterSuccess)
            afterSuccess();
        showAction(result, successText, failureText);
    };
}
