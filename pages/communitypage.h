#pragma once

#include <api/result.h>
#include <ui/klpage.h>

#include <QList>
#include <QString>

#include <functional>

// The base of the community pages (social, economy, account, tools): a KlPage that shows
// backend answers by two patterns.
//
// List: an error text becomes a paragraph with exactly that text; an empty list becomes the
// page's empty text; otherwise one row per element, in order.
// Action: success becomes the page's success text; failure the error text when there is
// a non-empty one, else the page's failure text.
//
// Completions made here capture the page; they are safe because every Api call names the
// page as its receiver, so an answer for a closed page is dropped before it gets here.
class CommunityPage : public KlPage {
    Q_OBJECT
public:
    using KlPage::KlPage;

    // Text from a field, without white space or line breaks at either end.
    static QString trimmed(const QString& text);

    // The list pattern. An empty `emptyText` shows nothing for an empty list.
    template <class Item>
    void showList(const Api::Result<QList<Item>>& items, const QString& emptyText,
        const std::function<void(const Item&)>& row)
    {
        if (!items) {
            paragraph(items.error());
            return;
        }
        if (items->isEmpty()) {
            if (!emptyText.isEmpty())
                paragraph(emptyText);
            return;
        }
        for (const Item& item : *items)
            row(item);
    }
    // The action pattern; returns the paragraph's label.
    QLabel* showAction(
        const Api::Result<void>& result, const QString& successText, const QString& failureText);

    // Completions for Api calls made with this page as the receiver.
    template <class Item>
    std::function<void(Api::Result<QList<Item>>)> listCompletion(
        QString emptyText, std::function<void(const Item&)> row)
    {
        return [this, emptyText = std::move(emptyText), row = std::move(row)](
                   const Api::Result<QList<Item>>& items) { showList(items, emptyText, row); };
    }
    std::function<void(Api::Result<void>)> actionCompletion(
        QString successText, QString failureText, std::function<void()> afterSuccess = {});
};
