#include "rankpage.h"

#include <api/api.h>
#include <ui/segmentedcontrol.h>
#include <ui/theme.h>

using namespace Qt::StringLiterals;

RankPage::RankPage(QWidget* parent)
    : RankPage(u"连胜排行"_s, u"猫币 · 连胜 · 等级"_s, u"🏆"_s, parent)
{
}

RankPage::RankPage(
    const QString& title, const QString& subtitle, const QString& icon, QWidget* parent)
    : CommunityPage(title, subtitle, icon, parent)
    , m_switchRow(new SegmentedControl({ u"猫币"_s, u"连胜"_s, u"等级"_s }, this))
    , m_keys { u"coin"_s, u"win"_s, u"level"_s }
{
    // Owned by the page from the start; it joins the rows when the view is set up.
    m_switchRow->hide();
}

QString RankPage::rowValue(const Api::RankEntry& entry, const QString& key)
{
    const QString value = entry.value(key);
    return value.isEmpty() ? u"-"_s : value;
}

void RankPage::viewDidLoad()
{
    CommunityPage::viewDidLoad();
    m_switchRow->setSelectedSegmentIndex(0);
    m_switchRow->setSelectedSegmentTintColor(Theme::accent());
    connect(m_switchRow, &SegmentedControl::valueChanged, this, &RankPage::changed);
    add(m_switchRow, 12);
    load();
}

void RankPage::changed() { load(); }

void RankPage::load()
{
    // The switch is always the first row and stays.
    while (rows().size() >= 2)
        delete rows().last();

    const int index = qBound(0, m_switchRow->selectedSegmentIndex(), int(m_keys.size()) - 1);
    const QString key = m_keys[index];
    const quint64 ticket = ++m_loadTicket;
    Api::rank(this, key, [this, ticket, key](const Api::Result<QList<Api::RankEntry>>& entries) {
        if (ticket != m_loadTicket)
            return; // a later switch asked again; its own answer fills the rows
        int position = 0;
        showList<Api::RankEntry>(entries, u"暂时还没有排行数据。"_s,
            [this, key, &position](const Api::RankEntry& entry) {
                ++position;
                kv(QString::number(position) + u". "_s + entry.displayName(), rowValue(entry, key));
            });
    });
}
