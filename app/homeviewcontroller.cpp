/*
 * Shows the stored account's profile and a three-column menu, and leads from there to the other
 * pages or back to login. The constructor creates the fixed widgets; viewDidLoad() styles them,
 * adds the menu buttons and fills in the account, and the refresh callback fills it in again.
 * updateProfile() sets the texts and asks for a new layout, because viewDidLayoutSubviews()
 * measures them to place the name and its badge. A menu tap travels as an index stored on the
 * button, which selects the entry in m_menu.
 */
#include "homeviewcontroller.h"

#include "chesstrainingpage.h"
#include "loginviewcontroller.h"
#include "pages.h"

#include <api/api.h>
#include <api/authstore.h>
#include <ui/accessibility.h>
#include <ui/alert.h>
#include <ui/dragscroll.h>
#include <ui/fonts.h>
#include <ui/glasscard.h>
#include <ui/klbutton.h>
#include <ui/labels.h>
#include <ui/navigationstack.h>
#include <ui/theme.h>

#include <QBoxLayout>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>

using namespace Qt::StringLiterals;

namespace {

// Dynamic property holding a button's index in m_menu; written in viewDidLoad() and read in
// tapMenuItem().
const char* const kMenuIndex = "menuIndex";

// The first y below the view: one at y 90 with height 300 gives 390, where QRect::bottom() would
// give 389.
int bottomOf(const QWidget* view) { return view->y() + view->height(); }

// A borderless rounded shape of one colour (rings, badges, the rank bar).
GlassCard* panel(qreal radius, const QColor& fill, QWidget* parent)
{
    auto* shape = new GlassCard(radius, fill, parent);
    shape->setBorder(0, Qt::transparent);
    return shape;
}

// A label that fills its badge whatever size the badge is given.
QLabel* labelFilling(GlassCard* badge)
{
    auto* label = new QLabel(badge);
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored); // the badge sets the size
    auto* layout = new QVBoxLayout(badge);
    // The badges are only about 20 high, so a layout's default margins would leave the text hardly
    // any room.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(label);
    return label;
}

} // namespace

// Members are initialised in the order the header declares them, and many take an earlier one as
// parent. Moving m_card above m_content, or m_rankFill above m_rankBar, would hand over an
// uninitialised pointer.
HomeViewController::HomeViewController(QWidget* parent)
    : Screen(parent)
    , m_scroll(new QScrollArea(this))
    , m_content(new QWidget)
    , m_barTitle(new QLabel(this))
    , m_logoutButton(new KlButton(this))
    , m_welcome(new QLabel(m_content))
    , m_card(new GlassCard(24, Theme::card(), m_content))
    , m_avatarRing(panel(32, QColor::fromRgbF(0.98f, 0.95f, 0.90f, 1), m_card))
    , m_avatar(new QLabel(m_avatarRing))
    , m_avatarYear(new QLabel(m_avatarRing))
    , m_nick(new QLabel(m_card))
    , m_badgeCard(panel(11, Theme::badgeBg(), m_card))
    , m_badge(labelFilling(m_badgeCard))
    , m_shortId(new QLabel(m_card))
    , m_rankLabel(new QLabel(m_card))
    , m_rankBar(panel(4, QColor::fromRgbF(1, 1, 1, 0.12f), m_card))
    , m_rankFill(panel(4, Theme::accentLight(), m_rankBar))
    , m_idRow(new GlassCard(24, Theme::innerCard(), m_card))
    , m_idTitle(new QLabel(m_idRow))
    , m_idValue(new QLabel(m_idRow))
    , m_sectionTitle(new QLabel(m_content))
    , m_sectionBadgeCard(panel(9, QColor::fromRgbF(1, 1, 1, 0.1f), m_content))
    , m_sectionBadge(labelFilling(m_sectionBadgeCard))
    , m_grid(new QWidget(m_content))
    , m_menu(homeMenu())
{
    // The three stat lists run in parallel: index i is the same tile in each, and viewDidLoad(),
    // updateProfile() and the layout rely on exactly three.
    for (int i = 0; i < 3; ++i) {
        auto* tile = new GlassCard(24, Theme::innerCard(), m_card);
        m_statCards.append(tile);
        m_statValues.append(new QLabel(tile));
        m_statNames.append(new QLabel(tile));
    }
    // The content is created without a parent; the scroll area takes ownership of it here.
    m_scroll->setWidget(m_content);
}

HomeViewController::~HomeViewController() = default;

// The labels and buttons must be ready before updateProfile() at the end, which fills in the texts
// left empty here.
void HomeViewController::viewDidLoad()
{
    Theme::installBackground(this);

    styleLabel(m_barTitle, u"首页"_s, Theme::ink(), systemFont(24, QFont::Bold));
    Accessibility::markScreenTitle(m_barTitle);

    m_logoutButton->setText(u"退出"_s);
    m_logoutButton->setTitleColor(Theme::ink());
    m_logoutButton->setFont(systemFont(13));
    m_logoutButton->setBackground(QColor::fromRgbF(1, 1, 1, 0.1f));
    m_logoutButton->setCornerRadius(15);
    m_logoutButton->setBorder(1, Theme::strokeSoft());
    m_logoutButton->setDimsWhenDown(true);
    connect(m_logoutButton, &KlButton::clicked, this, &HomeViewController::tapLogout);

    m_scroll->setFrameShape(QFrame::NoFrame);
    // The content keeps the size viewDidLayoutSubviews() gives it; a resizable widget would be
    // fitted to the viewport by the scroll area instead.
    m_scroll->setWidgetResizable(false);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setAutoFillBackground(false);
    m_scroll->viewport()->setAutoFillBackground(false);
    enableDragScrolling(m_scroll);
    // QScrollArea::setWidget() turns background filling on for its widget, so this has to come
    // after that call or the content would cover the screen's background.
    m_content->setAutoFillBackground(false);
    // The header stays on top and takes its own taps while the content passes under it.
    m_barTitle->raise();
    m_logoutButton->raise();

    styleLabel(m_welcome, u"欢迎回来"_s, Theme::ink(), systemFont(20, QFont::Bold));

    m_avatarRing->setBorder(2, QColor::fromRgbF(1, 1, 1, 0.55f));
    styleLabel(m_avatar, u"🐱"_s, Theme::ink(), systemFont(26), Qt::AlignCenter);
    styleLabel(m_avatarYear, u"2026"_s, QColor::fromRgbF(0.45f, 0.40f, 0.34f, 1),
        systemFont(8, QFont::Bold), Qt::AlignCenter);

    styleLabel(m_nick, {}, Theme::ink(), systemFont(23, QFont::Bold));
    styleLabel(m_badge, {}, QColor::fromRgbF(0.8f, 0.86f, 1.0f, 1), systemFont(11, QFont::Bold),
        Qt::AlignCenter);
    styleLabel(m_shortId, {}, Theme::faint(), systemFont(13));

    const QStringList captions { u"猫币"_s, u"小鱼干"_s, u"连胜"_s };
    for (int i = 0; i < 3; ++i) {
        styleLabel(m_statValues[i], {}, Theme::ink(), systemFont(22, QFont::Bold), Qt::AlignCenter);
        styleLabel(m_statNames[i], captions[i], Theme::faint(), systemFont(11), Qt::AlignCenter);
    }

    styleLabel(m_rankLabel, {}, Theme::muted(), systemFont(13));

    styleLabel(m_idTitle, u"我的 ID"_s, Theme::muted(), systemFont(13));
    styleLabel(m_idValue, {}, Theme::ink(), monospacedSystemFont(14));

    styleLabel(m_sectionTitle, u"功能菜单"_s, Theme::ink(), systemFont(15, QFont::Bold));
    styleLabel(m_sectionBadge, QString::number(m_menu.size()) + u" 项"_s, Theme::muted(),
        systemFont(11), Qt::AlignCenter);

    // Each button gets its index as a property for taps and this screen as event filter for the
    // arrow keys. The order of appending is also the order of the places in the grid.
    for (int i = 0; i < m_menu.size(); ++i) {
        const MenuItem& item = m_menu[i];
        auto* button = new KlButton(item.icon + u" "_s + item.title, m_grid);
        button->setTitleColor(Theme::ink());
        button->setFont(systemFont(13));
        button->setBackground(Theme::card());
        button->setCornerRadius(14);
        button->setBorder(1, Theme::strokeSoft());
        button->setDimsWhenDown(true);
        button->setProperty(kMenuIndex, i);
        connect(button, &KlButton::clicked, this, [this, button] { tapMenuItem(button); });
        button->installEventFilter(this);
        m_gridButtons.append(button);
    }

    // The stored account is shown at once, so the screen does not wait for the refresh. The
    // callback ignores the account it receives and reads AuthStore again, which keeps one path for
    // both cases.
    updateProfile();
    Api::refreshProfile(this, [this](std::optional<Account>) { updateProfile(); });
}

// Works with no account at all: every text has a substitute, so the method can run at any time
// after the labels are styled.
void HomeViewController::updateProfile()
{
    const std::optional<Account> account = AuthStore::account();
    const QString id = account ? account->name() : QString();

    // The nickname wins if it is present and not empty, then the account name, then this fixed
    // text.
    QString name = u"本地用户"_s;
    if (account && account->nick && !account->nick->isEmpty())
        name = *account->nick;
    else if (!id.isEmpty())
        name = id;
    m_welcome->setText(u"欢迎回来，"_s + name);
    m_nick->setText(name);

    m_badge->setText(
        account && account->title && !account->title->isEmpty() ? *account->title : u"玩家"_s);
    m_shortId->setText(id.isEmpty() ? QString() : u"@"_s + id);

    // A missing account and an account without the field both show 0.
    m_statValues[0]->setText(QString::number(account ? account->coin.value_or(0) : 0));
    m_statValues[1]->setText(QString::number(account ? account->fish.value_or(0) : 0));
    m_statValues[2]->setText(u"0"_s);
    m_rankLabel->setText(u"当前：新手"_s);
    m_idValue->setText(id.isEmpty() ? u"--------"_s : id);

    // The name and badge widths follow the texts.
    setNeedsLayout();
}

// Places everything from the screen's width and insets and can be repeated freely. With w = 390
// the card is k = 358 wide and its inner rows g = 322. Positions inside a card, tile or grid are
// relative to that parent.
void HomeViewController::viewDidLayoutSubviews()
{
    const int w = width();
    const int t = safeAreaInsets().top();
    const int b = safeAreaInsets().bottom();
    const int k = w - 32;

    m_barTitle->setGeometry(20, t + 4, 160, 32);
    m_logoutButton->setGeometry(w - 76, t + 8, 60, 30);
    m_scroll->setGeometry(rect());

    m_welcome->setGeometry(18, t + 50, w - 36, 28);
    m_card->setGeometry(16, t + 90, k, 300);
    m_avatarRing->setGeometry(18, 18, 64, 64);
    m_avatar->setGeometry(0, 8, 64, 34);
    m_avatarYear->setGeometry(0, 42, 64, 12);

    // The width below is measured with this font, so both must stay the same or the name would be
    // clipped.
    m_nick->setFont(systemFont(23, QFont::Bold));
    const QString nickText = m_nick->text();
    // A long name is cut off at k - 200, which is 158 on a 390 wide screen, to leave room for the
    // badge on the same row. An empty name still reserves up to 80.
    const int n = nickText.isEmpty()
        ? qMin(k - 200, 80)
        : qMin(k - 200, QFontMetrics(m_nick->font()).horizontalAdvance(nickText));
    m_nick->setGeometry(96, 20, n + 2, 30);
    // Starts 10 to the right of the measured name, so it moves with the text.
    m_badgeCard->setGeometry(96 + n + 10, 25, badgeWidth(), 22);
    m_shortId->setGeometry(96, 52, k - 120, 18);

    const int g = k - 36;
    // Three tiles with two gaps of 10: g = 322 gives (322 - 20) / 3 = 100, and the tiles start at
    // 18, 128 and 238. Integer division can leave a pixel or two unused on the right.
    const int h = (g - 20) / 3;
    for (int i = 0; i < 3; ++i) {
        m_statCards[i]->setGeometry(18 + i * (h + 10), 92, h, 64);
        m_statValues[i]->setGeometry(0, 10, h, 28);
        m_statNames[i]->setGeometry(0, 40, h, 16);
    }
    m_rankLabel->setGeometry(18, 172, g, 20);
    m_rankBar->setGeometry(18, 198, g, 8);
    m_rankFill->setGeometry(0, 0, qRound(g * 0.08), 8); // always 8 % of the track
    m_idRow->setGeometry(18, 220, g, 46);
    m_idTitle->setGeometry(14, 13, 70, 20);
    m_idValue->setGeometry(92, 12, k - 130, 22);

    const int y = bottomOf(m_card);
    m_sectionTitle->setGeometry(18, y + 22, 140, 24);
    m_sectionBadgeCard->setGeometry(96, y + 24, 52, 20);
    // Rounds up, so 7 buttons take (7 + 2) / 3 = 3 rows. A row is 60 high: a 50 high button and a
    // gap of 10.
    const int rows = (int(m_gridButtons.size()) + 2) / 3;
    m_grid->setGeometry(16, y + 58, k, rows * 60);
    const int m = (k - 20) / 3;
    // The remainder is the column and the quotient the row: button 4 lands in column 1 of row 1.
    // eventFilter() counts on the same three columns.
    for (int i = 0; i < m_gridButtons.size(); ++i)
        m_gridButtons[i]->setGeometry((m + 10) * (i % 3), (i / 3) * 60, m, 50);

    // At least as high as the screen; beyond that the grid's bottom plus 46 and the lower inset
    // decide, so the last row can be scrolled clear of the edge.
    m_content->resize(w, qMax(height(), bottomOf(m_grid) + 26 + b + 20));
}

// Text width plus 18 of padding, but not below 44: a text of 20 would give 38 and becomes 44, one
// of 40 gives 58. An empty text gets 54.
int HomeViewController::badgeWidth() const
{
    const QString text = m_badge->text();
    if (text.isEmpty())
        return 54;
    return qMax(44, QFontMetrics(m_badge->font()).horizontalAdvance(text) + 18);
}

bool HomeViewController::eventFilter(QObject* watched, QEvent* event)
{
    // The cast gives null for an object of another type, and as the list holds no null, indexOf()
    // then returns -1.
    const qsizetype at = m_gridButtons.indexOf(qobject_cast<KlButton*>(watched));
    if (at < 0 || event->type() != QEvent::KeyPress)
        return Screen::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    // Arrow keys of the number pad, and on some platforms all arrow keys, carry the keypad
    // modifier, so it must not count. With Ctrl, Shift or Alt held the key is left to the default
    // handling.
    if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return Screen::eventFilter(watched, event);
    constexpr int kColumns = 3; // as viewDidLayoutSubviews places them
    // From index 4, Left and Right go to 3 and 5, Up and Down to 1 and 7.
    qsizetype to = at;
    switch (key->key()) {
    case Qt::Key_Left:
        to = at - 1;
        break;
    case Qt::Key_Right:
        to = at + 1;
        break;
    case Qt::Key_Up:
        to = at - kColumns;
        break;
    case Qt::Key_Down:
        to = at + kColumns;
        break;
    default:
        return Screen::eventFilter(watched, event);
    }
    // Left and Right run on through the rows in reading order; every move stops at the ends.
    if (to >= 0 && to < m_gridButtons.size()) {
        // setFocus() alone does not scroll, so a button outside the visible part has to be brought
        // in as well, here with 16 to spare above or below.
        m_gridButtons[to]->setFocus(to > at ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        m_scroll->ensureWidgetVisible(m_gridButtons[to], 0, 16);
    }
    // The key is consumed even when there was nowhere to go; otherwise the button's own arrow
    // handling could still move the focus at the ends of the grid.
    return true;
}

// A null button, a missing property or an index outside m_menu ends the tap without effect, as
// does a screen that is in no stack.
void HomeViewController::tapMenuItem(QAbstractButton* button)
{
    bool ok = false;
    const int index = button ? button->property(kMenuIndex).toInt(&ok) : -1;
    if (!ok || index < 0 || index >= m_menu.size())
        return;
    NavigationStack* stack = navigationStack();
    if (!stack)
        return;
    const MenuItem& item = m_menu[index];
    // The game chooser is created here directly; other keys go through Pages::build().
    if (item.key == u"play.chess"_s) {
        stack->push(new ChessTrainingPage, true);
        return;
    }
    // release() gives up the unique_ptr's ownership, as the stack takes a plain pointer.
    stack->push(Pages::build(item.key, item.title).release(), true);
}

// Nothing is signed out until the second action is chosen; the cancel action has no handler.
void HomeViewController::tapLogout()
{
    auto* alert = new Alert(u"退出登录"_s, u"退出后要重新登录才能用云端功能。"_s);
    alert->addAction(u"取消"_s, Alert::Style::Cancel);
    // The screen may be gone by the time the action runs, so it is held through a QPointer, which
    // then reads as null. Signing out does not depend on the screen and happens either way.
    alert->addAction(u"退出"_s, Alert::Style::Destructive, [self = QPointer(this)] {
        Api::signOut();
        auto* login = new LoginViewController;
        // Replaces the whole list of screens, so there is no way back to the old profile. Without
        // a stack nobody would own the new login screen, so it is deleted.
        if (self && self->navigationStack())
            self->navigationStack()->setScreens({ login }, true);
        else
            delete login;
    });
    alert->present(this);
}
