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

QString RankPage::rowValue(const QJsonObject& element, const QString& key)
{
    const QString field = key == "coin"_L1 || key == "win"_L1 ? key : u"level"_s;
    const QString value = Api::string(element, field);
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
    Api::rank(this, key, [this, ticket, key](Items items, std::optional<QString> error) {
        if (ticket != m_loadTicket)
            return; // a later switch asked again; its own answer fills the rows
        int position = 0;
        showList(items, error, u"暂时还没有排行数据。"_s,
            [this, key, &position](const QJsonObject& element) {
                ++position;
                kv(QString::number(position) + u". "_s + displayName(element),
                    rowValue(element, key));
            });
    });
}
