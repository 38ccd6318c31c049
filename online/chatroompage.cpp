/*
 * Runs the chat room screen: it fetches the latest lines, shows them through the list model and
 * sends what the member types. A fetch, whether from the first load, the refresh button, the timer
 * or a successful send, goes through load to showMessages, which compares the new list with
 * m_messages before replacing it. While a send is in flight, the disabled send button is the lock
 * that holds back a second one. viewDidLoad wires the widgets and starts the timer;
 * viewDidLayoutSubviews places them by hand and uses m_emojiOpen to make room for the emoji panel.
 */
#include "chatroompage.h"

#include "graphemes.h"

#include <api/account.h>
#include <api/api.h>
#include <ui/accessibility.h>
#include <ui/alert.h>
#include <ui/desktopnotifier.h>
#include <ui/dragscroll.h>
#include <ui/focusring.h>
#include <ui/fonts.h>
#include <ui/glasscard.h>
#include <ui/klbutton.h>
#include <ui/labels.h>
#include <ui/navigationstack.h>
#include <ui/roundedrect.h>
#include <ui/softbutton.h>
#include <ui/theme.h>

#include <QBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>

using namespace Qt::StringLiterals;

namespace {

QColor whiteAlpha(qreal alpha) { return QColor::fromRgbF(1, 1, 1, float(alpha)); }

// The emoji panel: a sideways scroll area on a rounded translucent ground.
class EmojiScrollArea : public QScrollArea {
public:
    explicit EmojiScrollArea(QWidget* parent)
        : QScrollArea(parent)
    {
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // A scroll area paints on its viewport, so the painter has to be opened there and not on
        // the widget itself.
        QPainter painter(viewport());
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(roundedRectPath(viewport()->rect(), 14), whiteAlpha(0.06));
    }
};

QString subtitleFor(qsizetype count, qsizetype total)
{
    return u"新增 "_s + QString::number(qBound<qsizetype>(0, count, total)) + u" 条 · 共 "_s
        + QString::number(total) + u" 条"_s;
}

// Lines from others that `current` adds to `previous`, told to a member who is elsewhere.
void notifyNewLines(QWidget* page, const QList<Api::ChatMessage>& previous,
    const QList<Api::ChatMessage>& current, const QString& me)
{
    QSet<QString> known;
    for (const Api::ChatMessage& message : previous)
        known.insert(message.id);
    const Api::ChatMessage* first = nullptr;
    int count = 0;
    for (const Api::ChatMessage& message : current) {
        // Skips lines already held and lines the member sent. A line without an id passes as new,
        // and with an empty account name no line is taken for the member's own.
        if ((!message.id.isEmpty() && known.contains(message.id))
            || (!me.isEmpty() && message.acc == me))
            continue;
        // Keeps the earliest new line: with three new ones the notification gets the count 3 and
        // the first one's name and text. The pointer refers into `current`, which outlives its use
        // here.
        first = first ? first : &message;
        ++count;
    }
    if (first)
        DesktopNotifier::instance().chatLines(page, count, first->displayName(), first->text);
}

} // namespace

const QStringList& ChatRoomPage::emojis()
{
    static const QStringList list { u"😺"_s, u"😻"_s, u"😹"_s, u"🐱"_s, u"🐾"_s, u"🐟"_s, u"🌙"_s, u"✨"_s,
        u"🎮"_s, u"♟"_s, u"🏝"_s, u"❤️"_s, u"😆"_s, u"😭"_s, u"👍"_s, u"🔥"_s };
    return list;
}

// Members are initialised in the order the header declares them, so a widget used as a parent or
// argument here, such as m_table for the delegate or m_inputBar for the input, must stay declared
// before its user.
ChatRoomPage::ChatRoomPage(QWidget* parent)
    : Screen(parent)
    , m_back(new KlButton(this))
    , m_titleLabel(new QLabel(this))
    , m_subLabel(new QLabel(this))
    , m_refreshButton(new SoftButton(this))
    , m_autoButton(new SoftButton(this))
    , m_table(new QListView(this))
    , m_model(new ChatListModel(this))
    , m_delegate(new ChatRowDelegate(m_table))
    , m_toolsRow(new QWidget(this))
    , m_toolsLayout(new QHBoxLayout(m_toolsRow))
    , m_inputBar(new GlassCard(20, whiteAlpha(0.10), this))
    , m_input(new QLineEdit(m_inputBar))
    , m_sendButton(new KlButton(this))
    , m_countLabel(new QLabel(m_inputBar))
    , m_emojiRow(new EmojiScrollArea(this))
    // Owned from the start, so a page that is never shown does not lose it.
    , m_emojiStack(new QWidget(m_emojiRow))
    , m_emojiLayout(new QHBoxLayout(m_emojiStack))
{
}

ChatRoomPage::~ChatRoomPage() = default;

SoftButton* ChatRoomPage::toolButton(const QString& title) const
{
    // Matches on the visible text, so changing a tool's title also changes what callers must ask
    // for.
    for (SoftButton* button : m_toolsRow->findChildren<SoftButton*>())
        if (button->text() == title)
            return button;
    return nullptr;
}

void ChatRoomPage::viewDidLoad()
{
    Theme::installBackground(this);

    m_back->setText(u"← 返回"_s);
    m_back->setTitleColor(Theme::ink());
    m_back->setFont(systemFont(13));
    m_back->setBackground(whiteAlpha(0.12));
    m_back->setCornerRadius(16);
    m_back->setBorder(1, Theme::strokeSoft());
    m_back->setDimsWhenDown(true);
    connect(m_back, &QAbstractButton::clicked, this, &ChatRoomPage::tapBack);

    styleLabel(
        m_titleLabel, u"💬 聊天室"_s, Theme::ink(), systemFont(22, QFont::Bold), Qt::AlignCenter);
    styleLabel(m_subLabel, u"新增 0 条"_s, Theme::muted(), systemFont(12), Qt::AlignCenter);
    Accessibility::markScreenTitle(m_titleLabel);
    Accessibility::markStatusLine(m_subLabel);

    m_refreshButton->setText(u"刷新"_s);
    m_refreshButton->setFont(systemFont(13));
    connect(m_refreshButton, &QAbstractButton::clicked, this, &ChatRoomPage::tapRefresh);
    m_autoButton->setText(u"自动刷新：开"_s);
    m_autoButton->setFont(systemFont(13));
    connect(m_autoButton, &QAbstractButton::clicked, this, &ChatRoomPage::tapToggleAuto);
    // On a narrow screen the centred title runs under the two buttons: they stay on top, so
    // neither is ever covered by the text.
    m_refreshButton->raise();
    m_autoButton->raise();

    // A phone's plain table: clear, no separators, no selection, one row per line.
    m_table->setModel(m_model);
    m_table->setItemDelegate(m_delegate);
    // Runs directly inside beginResetModel, so no row can be answered from a layout that belonged
    // to the line previously at that number.
    connect(
        m_model, &QAbstractItemModel::modelAboutToBeReset, m_delegate, &ChatRowDelegate::forget);
    m_table->setFrameShape(QFrame::NoFrame);
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->setFocusPolicy(Qt::NoFocus);
    m_table->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Makes the view lay its rows out again on a resize, so their heights are asked for at the new
    // wrap width.
    m_table->setResizeMode(QListView::Adjust);
    m_table->setAutoFillBackground(false);
    m_table->viewport()->setAutoFillBackground(false);
    enableDragScrolling(m_table);

    m_toolsLayout->setContentsMargins(0, 0, 0, 0);
    m_toolsLayout->setSpacing(8);
    for (const QString& title : { u"表情"_s, u"图片"_s, u"画板"_s }) {
        auto* button = new SoftButton(m_toolsRow);
        button->setText(title);
        button->setFont(systemFont(13));
        // The button itself is passed on because tapTool tells the tools apart by their text.
        connect(button, &QAbstractButton::clicked, this, [this, button] { tapTool(button); });
        m_toolsLayout->addWidget(button, 1);
    }

    m_emojiRow->setFrameShape(QFrame::NoFrame);
    m_emojiRow->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_emojiRow->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The stack keeps the size viewDidLayoutSubviews gives it, which may be wider than the panel;
    // that excess is what scrolls.
    m_emojiRow->setWidgetResizable(false);
    m_emojiRow->viewport()->setAutoFillBackground(false);
    m_emojiLayout->setContentsMargins(10, 6, 10, 6);
    m_emojiLayout->setSpacing(6);
    for (const QString& emoji : emojis()) {
        auto* button = new KlButton(emoji, m_emojiStack);
        button->setFont(systemFont(22));
        button->setDimsWhenDown(true);
        connect(button, &QAbstractButton::clicked, this, [this, button] { tapEmoji(button); });
        // Lets eventFilter turn the arrow, Home and End keys into moves between the emojis.
        button->installEventFilter(this);
        m_emojiLayout->addWidget(button, 1);
        m_emojiButtons.append(button);
    }
    m_emojiRow->setWidget(m_emojiStack);
    m_emojiStack->setAutoFillBackground(false);
    enableDragScrolling(m_emojiRow);
    m_emojiRow->hide();

    m_inputBar->setBorder(1, Theme::strokeSoft());
    m_input->setFrame(false);
    m_input->setStyleSheet(u"QLineEdit { background: transparent; border: none; }"_s);
    m_input->setFont(systemFont(15));
    m_input->setPlaceholderText(u"说点什么…"_s);
    m_input->setAccessibleName(m_input->placeholderText());
    QPalette palette = m_input->palette();
    palette.setColor(QPalette::Text, Theme::ink());
    palette.setColor(QPalette::PlaceholderText, Theme::faint());
    m_input->setPalette(palette);
    connect(m_input, &QLineEdit::textChanged, this, &ChatRoomPage::textChanged);
    connect(m_input, &QLineEdit::returnPressed, this, &ChatRoomPage::tapSend);
    m_input->installEventFilter(this);
    FocusRing::track(m_input, 8);
    styleLabel(m_countLabel, {}, Theme::faint(), systemFont(10), Qt::AlignRight | Qt::AlignVCenter);
    Accessibility::markStatusLine(m_countLabel);
    textChanged(); // "0/200"

    m_sendButton->setText(u"发送"_s);
    m_sendButton->setTitleColor(Qt::white);
    m_sendButton->setFont(systemFont(14, QFont::Bold));
    m_sendButton->setBackground(Theme::accent());
    m_sendButton->setCornerRadius(16);
    m_sendButton->setDimsWhenDown(true);
    connect(m_sendButton, &QAbstractButton::clicked, this, &ChatRoomPage::tapSend);
    m_sendButton->raise();

    load(true);

    m_refresh.start(m_refreshMs, [this] {
        // Read at each tick, so switching automatic refresh takes effect at the next one without
        // restarting the task.
        if (m_autoRefresh)
            load(false);
    });
}

void ChatRoomPage::viewDidLayoutSubviews()
{
    const int w = width();
    const int h = height();
    const int top = safeAreaInsets().top();
    const int bottom = safeAreaInsets().bottom();

    m_back->setGeometry(16, top + 8, 78, 32);
    m_autoButton->setGeometry(w - 112, top + 10, 96, 32);
    // The title is centred over the width between the edges' buttons; on a phone that puts it
    // under "刷新". There the button narrows and the two lines centre in the room left of it.
    const int titleWidth = m_titleLabel->fontMetrics().horizontalAdvance(m_titleLabel->text());
    // Tests whether the centred title's right end plus a gap of 4 clears the wide refresh button.
    // For a title 120 wide, w = 600 gives 364 <= 384 and fits; w = 390 gives 259 against 174 and
    // does not, so the button shrinks to start at 228 and the title gets 124.
    if (100 + (w - 200 + titleWidth) / 2 + 4 <= w - 216) {
        m_titleLabel->setGeometry(100, top + 6, w - 200, 28);
        m_subLabel->setGeometry(100, top + 34, w - 200, 18);
        m_refreshButton->setGeometry(w - 216, top + 10, 64, 32);
    } else {
        const QRect refresh(w - 112 - 6 - 44, top + 10, 44, 32);
        m_refreshButton->setGeometry(refresh);
        m_titleLabel->setGeometry(100, top + 6, refresh.left() - 4 - 100, 28);
        m_subLabel->setGeometry(100, top + 34, refresh.left() - 4 - 100, 18);
    }

    m_toolsRow->setGeometry(16, h - bottom - 56, w - 32, 44);
    m_emojiRow->setGeometry(16, h - bottom - 110, w - 32, 48);
    // Each of the 16 emojis needs 44, so the stack is 704 wide and scrolls on a screen of 390; on
    // one wider than 736 it fills the panel and the buttons stretch.
    const int emojiWidth = qMax(w - 32, 44 * int(emojis().size()));
    m_emojiStack->setGeometry(0, 0, emojiWidth, 48);

    // The bar moves up by 54 for the open panel. With h = 800 and no bottom inset it spans 692 to
    // 736 when closed, above the tools at 744, and 638 to 682 when open, above the panel at 690.
    const int barTop = h - bottom - 108 - (m_emojiOpen ? 54 : 0);
    m_inputBar->setGeometry(16, barTop, w - 32, 44);
    m_input->setGeometry(14, 0, w - 180, 44);
    // QRect::right() is one less than the true edge, hence the + 1. At w = 390 the input ends at
    // 224 within the bar and the counter runs from 220 to 280.
    m_countLabel->setGeometry(m_input->geometry().right() + 1 - 4, 22, 60, 16);
    // A sibling of the bar, not its child, so it is placed in page coordinates: it ends 12 short
    // of the bar's right edge.
    m_sendButton->setGeometry(m_inputBar->geometry().right() + 1 - 74, barTop + 5, 62, 34);

    // The list ends above the input bar, which sits above the emoji panel while it is open,
    // so the newest line is never hidden behind the bar.
    const int listTop = top + 60;
    m_table->setGeometry(0, listTop, w, qMax(barTop - listTop - 8, 80));
}

void ChatRoomPage::viewWillDisappear()
{
    Screen::viewWillDisappear();
    m_refresh.stop();
}

void ChatRoomPage::tapBack()
{
    NavigationStack* stack = navigationStack();
    // Pops only while this page is on top, so a repeated tap cannot take away the page beneath.
    if (stack && stack->top() == this)
        stack->pop(true);
}

void ChatRoomPage::tapToggleAuto()
{
    // Only the timer's effect is switched; the timer itself keeps running.
    m_autoRefresh = !m_autoRefresh;
    m_autoButton->setText(m_autoRefresh ? u"自动刷新：开"_s : u"自动刷新：关"_s);
}

void ChatRoomPage::tapTool(QAbstractButton* button)
{
    const QString title = button ? button->text() : QString();
    if (title == u"表情"_s) {
        toggleEmoji(false);
        return;
    }
    auto* alert = title == u"图片"_s
        ? new Alert(u"图片"_s, u"图片发送正在接入（需要先在后端开放上传），先用表情吧。"_s)
        : new Alert(u"画板"_s, u"画板下一版接入。"_s);
    alert->addAction(u"好"_s, Alert::Style::Default);
    alert->present(this);
}

void ChatRoomPage::toggleEmoji(bool byKeyboard)
{
    m_emojiOpen = !m_emojiOpen;
    m_emojiRow->setVisible(m_emojiOpen);
    // The input bar and the list depend on m_emojiOpen, so they have to be placed again.
    setNeedsLayout();
    if (!byKeyboard)
        return;
    if (m_emojiOpen && !m_emojiButtons.isEmpty()) {
        // The panel may have been left scrolled; going back to the start brings the emoji about to
        // be focused into view.
        m_emojiRow->horizontalScrollBar()->setValue(0);
        m_emojiButtons.first()->setFocus(Qt::TabFocusReason);
    } else if (!m_emojiOpen) {
        m_input->setFocus(Qt::TabFocusReason);
    }
}

namespace {
bool isToggleKey(const QKeyEvent* event)
{
    // The modifiers must be exactly Ctrl, so Ctrl+Shift+E does not match; the keypad flag is
    // ignored.
    return event->key() == Qt::Key_E
        && (event->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier;
}
}

void ChatRoomPage::keyPressEvent(QKeyEvent* event)
{
    // Catches the shortcut when the focused child has let the key through; the input's own case is
    // handled in eventFilter.
    if (isToggleKey(event)) {
        event->accept();
        toggleEmoji(true);
        return;
    }
    Screen::keyPressEvent(event);
}

bool ChatRoomPage::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return Screen::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    // The input would take Ctrl+E as a move to the line's end.
    if (watched == m_input && isToggleKey(key)) {
        toggleEmoji(true);
        return true;
    }
    // For anything but an emoji button the cast gives null or a button not in the list, so the
    // index is -1 and the event goes on to the base class.
    const qsizetype at = m_emojiButtons.indexOf(qobject_cast<KlButton*>(watched));
    if (at < 0 || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return Screen::eventFilter(watched, event);
    qsizetype to = at;
    if (key->key() == Qt::Key_Left || key->key() == Qt::Key_Up)
        to = at - 1;
    else if (key->key() == Qt::Key_Right || key->key() == Qt::Key_Down)
        to = at + 1;
    else if (key->key() == Qt::Key_Home)
        to = 0;
    else if (key->key() == Qt::Key_End)
        to = m_emojiButtons.size() - 1;
    else
        return Screen::eventFilter(watched, event);
    // The panel is one row: every arrow moves along it and stops at its ends.
    if (to >= 0 && to < m_emojiButtons.size()) {
        // The focus reason follows the direction of travel, as if Tab or Shift+Tab had been
        // pressed.
        m_emojiButtons[to]->setFocus(to > at ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        m_emojiRow->ensureWidgetVisible(m_emojiButtons[to], 8, 0);
    }
    // The key is consumed even at an end: Left on the first emoji gives -1, the focus stays, and
    // the arrow does not reach the button's own handling.
    return true;
}

void ChatRoomPage::tapEmoji(QAbstractButton* button)
{
    if (!button)
        return;
    // Appends at the end wherever the cursor stood, and setText leaves the cursor there.
    m_input->setText(m_input->text() + button->text());
    textChanged();
}

void ChatRoomPage::textChanged()
{
    const QString text = m_input->text();
    const qsizetype count = graphemeCount(text);
    m_countLabel->setText(QString::number(count) + u"/"_s + QString::number(kMaxChars));
    // The error colour wherever the backend would refuse the text as it would be sent.
    const bool refused
        = count > kMaxChars || widestGrapheme(text.trimmed()) > kMaxCodePointsPerChar;
    // The colour can turn while the count is low: a single character of 9 code points reads
    // "1/200" and is still marked, as 9 exceeds 8.
    setTextColor(m_countLabel, refused ? Theme::error() : Theme::faint());
}

void ChatRoomPage::tapSend()
{
    // The return key comes here too: while a line is on its way it does what the disabled
    // button does, nothing.
    if (!m_sendButton->isEnabled())
        return;
    const QString typed = m_input->text();
    // Trimmed before it is cut, so blanks at the start do not use up the limit: 3 spaces and 200
    // characters send all 200. `typed` stays whole so a failure can restore it.
    const QString text = leftGraphemes(typed.trimmed(), kMaxChars);
    // Nothing but blanks sends nothing and is left in the input.
    if (text.isEmpty())
        return;
    // Emptied before the answer arrives, so the next line can be typed meanwhile.
    m_input->clear();
    textChanged();
    m_sendButton->setEnabled(false);
    Api::sendChat(this, text, [this, typed](const Api::Result<void>& sent) {
        // Unlocked on both outcomes; otherwise one failure would block sending for as long as the
        // page lives.
        m_sendButton->setEnabled(true);
        if (sent) {
            // The sent line appears through this reload rather than being added locally, so the
            // list holds just what the server returned.
            load(false);
            return;
        }
        m_subLabel->setText(u"发送失败："_s + sent.error());
        // A failed send must not lose the member's words; what was typed since stays.
        if (m_input->text().isEmpty()) {
            m_input->setText(typed);
            textChanged();
        }
    });
}

void ChatRoomPage::load(bool announce)
{
    Api::chat(this, kLimit, [this, announce](const Api::Result<QList<Api::ChatMessage>>& list) {
        if (!list) {
            // The lines already shown stay in place; a failed load changes only the subtitle.
            m_subLabel->setText(u"加载失败："_s + list.error());
            return;
        }
        showMessages(*list, announce);
    });
}

void ChatRoomPage::showMessages(QList<Api::ChatMessage> messages, bool announce)
{
    // Must be counted before m_messages is overwritten below. Going from ids a, b, c to b, c, d
    // gives 1, shown as "新增 1 条 · 共 3 条"; with `announce` it would be 3.
    const qsizetype count = announce ? messages.size() : newMessageCount(m_messages, messages);
    const QString me = currentAccountName();
    // The lines of the first load and of "刷新" are what the member asked to see.
    if (!announce)
        notifyNewLines(this, m_messages, messages, me);
    m_messages = std::move(messages);
    m_subLabel->setText(subtitleFor(count, m_messages.size()));

    QList<ChatRow> rows;
    rows.reserve(m_messages.size());
    for (const Api::ChatMessage& message : std::as_const(m_messages))
        rows.append(ChatRow::from(message, me));
    m_model->setRows(std::move(rows));
    if (m_model->rowCount() > 0) {
        // Lays the rows out now instead of later, so scrollTo works with the new heights and
        // reaches the true end.
        m_table->doItemsLayout();
        m_table->scrollTo(
            m_model->index(m_model->rowCount() - 1), QAbstractItemView::PositionAtBottom);
    }
}
