#include "communitypage.h"

#include <api/api.h>

QString CommunityPage::displayName(const QJsonObject& element)
{
    const QString nick = Api::string(element, QStringLiteral("nick"));
    return nick.isEmpty() ? Api::string(element, QStringLiteral("acc")) : nick;
}

QString CommunityPage::trimmed(const QString& text)
{
    // QString::trimmed() removes the Unicode white space set, line breaks included.
    return text.trimmed();
}

void CommunityPage::showList(const Items& items, const std::optional<QString>& error,
    const QString& emptyText, const RowBuilder& row)
{
    if (error) {
        paragraph(*error);
        return;
    }
    if (!items || items->isEmpty()) {
        if (!emptyText.isEmpty())
            paragraph(emptyText);
        return;
    }
    for (const QJsonObject& element : *items)
        row(element);
}

QLabel* CommunityPage::showAction(bool ok, const std::optional<QString>& error,
    const QString& successText, const QString& failureText)
{
    if (ok)
        return paragraph(successText);
    // An empty text from the backend would show as an empty card: the failure text says more.
    return paragraph(error && !error->isEmpty() ? *error : failureText);
}

std::function<void(CommunityPage::Items, std::optional<QString>)> CommunityPage::listCompletion(
    QString emptyText, RowBuilder row)
{
    return [this, emptyText = std::move(emptyText), row = std::move(row)](Items items,
               std::optional<QString> error) { showList(items, error, emptyText, row); };
}

std::function<void(bool, std::optional<QString>)> CommunityPage::actionCompletion(
    QString successText, QString failureText, std::function<void()> afterSuccess)
{
    return [this, successText = std::move(successText), failureText = std::move(failureText),
               afterSuccess = std::move(afterSuccess)](bool ok, std::optional<QString> error) {
        if (ok && afterSuccess)
            afterSuccess();
        showAction(ok, error, successText, failureText);
    };
}
