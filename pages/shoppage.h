#pragma once

#include "communitypage.h"

#include <api/records.h>

class GlassCard;
class QAbstractButton;

// The shop: one card per item with a "购买" button; a purchase is confirmed first and its
// result shown in an alert. The list is fetched once, when the page opens.
class ShopPage : public CommunityPage {
    Q_OBJECT
public:
    using CommunityPage::CommunityPage;

    void tapBuy(QAbstractButton* button);

    // The item id an item card's buy button carries (empty for any other button).
    static QString itemId(const QAbstractButton* button);

protected:
    void viewDidLoad() override;

private:
    void showItems(const Api::Result<QList<Api::ShopItem>>& items);
    GlassCard* itemCard(const Api::ShopItem& item);
    void showPurchase(const Api::Result<void>& result);
};
