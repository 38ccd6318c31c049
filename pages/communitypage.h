#pragma once

#include <ui/klpage.h>

#include <QJsonObject>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

// The base of the community pages (social, economy, account, tools): a KlPage that shows
// backend answers by two patterns.
//
// List: an error text becomes a paragraph with exactly that text; no list or an empty list
// becomes the page's empty text; otherwise one row per element, in order.
// Action: success becomes the page's success text; failure the error text when there is
// a non-empty one, else the page's failure text.
//
// Completions made here capture the page; they are safe because every Api call names the
// page as its receiver, so an answer for a closed page is dropped before it gets here.
class CommunityPage : public KlPage {
    Q_OBJECT
public:
    using Items = std::optional<QList<QJsonObject>>;
    using RowBuilder = std::function<void(const QJsonObject& element)>;

    using KlPage::KlPage;

    // A player's name as lists show it: "nick" when non-empty, else "acc".
    static QString displayName(const QJsonObject& element);
    // Text from a field, without white space or line breaks at either end.
    static QString trimmed(const QString& text);

    // The list pattern. An empty `emptyText` shows nothing for an empty list.
    void showList(const Items& items, const std::optional<QString>& error, const QString& emptyText,
        const RowBuilder& row);
    // The action pattern; returns the paragraph's label.
    QLabel* showAction(bool ok, const std::optional<QString>& error, const QString& successText,
        const QString& failureText);

    // Completions for Api calls made with this page as the receiver.
    std::function<void(Items, std::optional<QString>)> listCompletion(
        QString emptyText, RowBuilder row);
    std::function<void(bool, std::optional<QString>)> actionCompletion(
        QString successText, QString failureText, std::function<void()> afterSuccess = {});
};
