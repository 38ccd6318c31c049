#pragma once

#include "communitypage.h"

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
    void showItems(const Items& items, const std::optional<QString>& error);
    GlassCard* itemCard(const QJsonObject& item);
    void showPurchase(bool ok, const std::optional<QString>& error);
};
