#include "shoppage.h"

#include "profilerenewal.h"

#include <api/api.h>
#include <ui/alert.h>
#include <ui/elidedlabel.h>
#include <ui/fonts.h>
#include <ui/glasscard.h>
#include <ui/klbutton.h>
#include <ui/labels.h>
#include <ui/theme.h>

#include <QBoxLayout>
#include <QPointer>

using namespace Qt::StringLiterals;

namespace {

const char* const kItemIdProperty = "klItemId";

} // namespace

QString ShopPage::itemId(const QAbstractButton* button)
{
    return button ? button->property(kItemIdProperty).toString() : QString();
}

void ShopPage::viewDidLoad()
{
    CommunityPage::viewDidLoad();
    Api::shop(this, [this](const Api::Result<QList<Api::ShopItem>>& items) { showItems(items); });
}

void ShopPage::showItems(const Api::Result<QList<Api::ShopItem>>& items)
{
    // The answer replaces whatever the page showed.
    for (QWidget* row : rows())
        delete row;
    showList<Api::ShopItem>(items, u"商城暂时没有上架商品。"_s,
        [this](const Api::ShopItem& item) { add(itemCard(item), 8); });
}

GlassCard* ShopPage::itemCard(const Api::ShopItem& item)
{
    auto* card = new GlassCard(16, Theme::card());

    auto* name = new ElidedLabel(item.name);
    name->setFont(systemFont(15, QFont::Bold));
    setTextColor(name, Theme::ink());
    auto* desc = new ElidedLabel(item.desc);
    desc->setMaxLines(2);
    desc->setFont(systemFont(12));
    setTextColor(desc, Theme::muted());
    auto* price = new ElidedLabel(QString::number(item.price) + u" 猫币"_s);
    price->setFont(systemFont(13, QFont::Bold));
    setTextColor(price, Theme::warn());

    auto* buy = new KlButton(u"购买"_s);
    buy->setTitleColor(Qt::white);
    buy->setFont(systemFont(13, QFont::Bold));
    buy->setBackground(Theme::accent());
    buy->setCornerRadius(12);
    buy->setFixedSize(68, 34);
    buy->setProperty(kItemIdProperty, item.id);
    connect(buy, &QAbstractButton::clicked, this, [this, buy] { tapBuy(buy); });

    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    texts->addWidget(name);
    texts->addSpacing(3);
    texts->addWidget(desc);
    texts->addSpacing(4);
    texts->addWidget(price);
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(14, 12, 12, 12);
    row->setSpacing(10);
    row->addLayout(texts, 1);
    row->addWidget(buy, 0, Qt::AlignVCenter);
    return card;
}

void ShopPage::tapBuy(QAbstractButton* button)
{
    const QString id = itemId(button);
    auto* confirm = new Alert(u"确认购买"_s, u"确定用猫币购买这件商品吗？"_s);
    confirm->addAction(u"取消"_s, Alert::Style::Cancel);
    confirm->addAction(u"购买"_s, Alert::Style::Default, [page = QPointer(this), id] {
        // The member has confirmed: the purchase goes out even if the page is gone by now,
        // and its answer renews the cached balance either way.
        Api::buy(Api::detached(), id,
            showThenRenewProfile(
                page, [page](const Api::Result<void>& result) { page->showPurchase(result); }));
    });
    confirm->present(this);
}

void ShopPage::showPurchase(const Api::Result<void>& result)
{
    // The list stays as it is; only the balance changes, and that shows elsewhere. An empty
    // text from the backend would leave the alert without a reason: "未知错误" says more.
    auto* alert = result
        ? new Alert(u"购买成功"_s, u"商品已到账。"_s)
        : new Alert(u"购买失败"_s, result.error().isEmpty() ? u"未知错误"_s : result.error());
    alert->addAction(u"好"_s, Alert::Style::Default);
    alert->present(this);
}
