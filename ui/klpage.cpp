/*
 * Builds a scrolling column of rows under a header that stays put. The row builders all end in
 * add(), which places a spacer and the row before the closing stretch, records both in m_rows and
 * starts watching the row. When a row is shown, hidden or destroyed, eventFilter() or forgetRow()
 * leads back to updateGaps(), which sizes every spacer again. The wanted gaps live in
 * m_spacingAfter, keyed by the row above the gap. Button actions are brought to one signature and
 * connected with the page as receiver.
 */
#include "klpage.h"

#include "accentbutton.h"
#include "dragscroll.h"
#include "elidedlabel.h"
#include "fonts.h"
#include "labels.h"
#include "navigationstack.h"
#include "pageheader.h"
#include "softbutton.h"
#include "textfieldstyle.h"
#include "theme.h"

#include <QBoxLayout>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QSpacerItem>

namespace {
// A key is shown whole up to this width; past it the key is cut too, so that a long key
// cannot push its value out of the card.
constexpr int kKeyMaxKeptWidth = 140;
}

// The layout is constructed on m_stack, so m_stack must stay declared before m_stackLayout. The
// stack has no parent until setWidget() hands it to the scroll area.
KlPage::KlPage(const QString& title, const QString& subtitle, const QString& icon, QWidget* parent)
    : Screen(parent)
    , m_header(new PageHeader(title, subtitle, true, icon, this))
    , m_scroll(new QScrollArea(this))
    , m_stack(new QWidget)
    , m_stackLayout(new QVBoxLayout(m_stack))
{
    m_scroll->setObjectName(QStringLiteral("kl-scroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setWidgetResizable(true); // rows are as wide as the visible area, never wider
    m_scroll->setAutoFillBackground(false);
    m_scroll->viewport()->setAutoFillBackground(false);

    m_stack->setObjectName(QStringLiteral("kl-stack"));
    m_stack->setAutoFillBackground(false);
    m_stackLayout->setContentsMargins(16, 8, 16, 30);
    // Spacing lives in explicit spacer items between rows, so each gap can differ.
    m_stackLayout->setSpacing(0);
    // Keeps rows at their own heights when they do not fill the visible area.
    m_stackLayout->addStretch(1);
    m_scroll->setWidget(m_stack);
    // setWidget() turns filling on; the background must show through the rows.
    m_stack->setAutoFillBackground(false);
    enableDragScrolling(m_scroll);
    // The scroll area would take Alt+Left as a sideways scroll before the page sees it.
    m_scroll->installEventFilter(this);
}

KlPage::~KlPage()
{
    // The rows die with the stack after this page's own part is gone: they must not call back.
    m_scroll->removeEventFilter(this);
    for (const Row& row : std::as_const(m_rows)) {
        if (row.view) {
            row.view->removeEventFilter(this);
            disconnect(row.view, nullptr, this, nullptr);
        }
    }
}

// The pointers are guarded, so an entry can be null while its row is being destroyed, until
// forgetRow() has run.
QList<QWidget*> KlPage::rows() const
{
    QList<QWidget*> views;
    views.reserve(m_rows.size());
    for (const Row& row : m_rows)
        views.append(row.view.data());
    return views;
}

void KlPage::viewDidLoad()
{
    // Comes before the two raise() calls, which keep the header and the rows above the background.
    Theme::installBackground(this);
    m_header->raise();
    m_scroll->raise();
    connect(m_header->backButton(), &QAbstractButton::clicked, this, &KlPage::tapBack);
}

// With a top inset of 47 the header spans 51 to 143 and the scroll area starts at 149; a page 844
// high leaves it 695. On a page shorter than that start, qMax() keeps the height at 0 rather than
// negative.
void KlPage::viewDidLayoutSubviews()
{
    const int top = safeAreaInsets().top();
    m_header->setGeometry(0, top + 4, width(), kHeaderHeight);
    m_header->layoutSubviews();
    const int headerBottom = m_header->y() + m_header->height();
    const int scrollTop = headerBottom + 6;
    m_scroll->setGeometry(0, scrollTop, width(), qMax(0, height() - scrollTop));
}

void KlPage::tapBack()
{
    NavigationStack* stack = navigationStack();
    // Only the visible page goes back; a page underneath never pops the one above it.
    if (stack && stack->top() == this)
        stack->pop(true);
}

void KlPage::add(QWidget* view, int gap)
{
    if (!view)
        return;
    // The gap is stored on the row above, replacing what was there: add(a, 8) on an empty page
    // followed by add(b, 12) leaves 12 between them. The default is not stored, so add(b) with no
    // gap would leave the earlier 8 in force.
    if (gap != kStackSpacing)
        m_spacingAfter.insert(m_rows.isEmpty() ? view : m_rows.last().view.data(), gap);
    // Starts at zero size; updateGaps() below gives it its height once the row is recorded.
    auto* spacer = new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Fixed);
    // With two rows the layout holds spacer, row, spacer, row, stretch. That is 5 items, so the
    // new spacer goes in at 4 and the view at 5.
    const int end = m_stackLayout->count() - 1; // before the closing stretch
    m_stackLayout->insertItem(end, spacer);
    m_stackLayout->insertWidget(end + 1, view);
    // Also shows a view that the caller had hidden beforehand; a row meant to start hidden must be
    // hidden after add().
    view->show();
    m_rows.append({ view, view, spacer });
    view->installEventFilter(this);
    // The signal comes from QObject's destructor, when the guarded pointer is already null, so
    // forgetRow() matches on the stored identity instead.
    connect(view, &QObject::destroyed, this, &KlPage::forgetRow);
    updateGaps();
}

void KlPage::updateGaps()
{
    const QObject* previousVisible = nullptr;
    for (const Row& row : std::as_const(m_rows)) {
        // isHidden() reports only the row's own state. isVisible() would be false for every row
        // until the page itself is on screen.
        const bool visible = row.view && !row.view->isHidden();
        // The gap comes from the nearest visible row above. For rows A, B, C with 8 kept after A
        // and nothing after B, the gaps are 0, 8, 10; with B hidden they become 0, 0, 8. The first
        // visible row gets none.
        const int gap
            = visible && previousVisible ? m_spacingAfter.value(previousVisible, kStackSpacing) : 0;
        row.gapAbove->changeSize(0, gap, QSizePolicy::Minimum, QSizePolicy::Fixed);
        if (visible)
            previousVisible = row.view;
    }
    // changeSize() does not tell the layout that anything changed; without this the old heights
    // could stay cached.
    m_stackLayout->invalidate();
}

void KlPage::forgetRow(QObject* view)
{
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        if (m_rows[i].identity != view)
            continue;
        // removeItem() takes the spacer out of the layout without freeing it, so it is deleted
        // here.
        m_stackLayout->removeItem(m_rows[i].gapAbove);
        delete m_rows[i].gapAbove;
        m_rows.removeAt(i);
        break;
    }
    // A later widget may be allocated at the same address and would otherwise inherit this
    // spacing.
    m_spacingAfter.remove(view);
    updateGaps();
}

bool KlPage::eventFilter(QObject* watched, QEvent* event)
{
    // The result decides whether the scroll area still receives the key: true stops it here.
    if (watched == m_scroll && event->type() == QEvent::KeyPress)
        return goBackByKey(static_cast<QKeyEvent*>(event));
    // These two events follow an explicit show or hide of a row even while the page is off screen,
    // so gaps are right before it appears.
    if (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent)
        updateGaps();
    return Screen::eventFilter(watched, event);
}

QLabel* KlPage::section(const QString& text)
{
    // The row is this wrapper, not the returned label: hiding the label alone leaves the wrapper's
    // margins and its gap in place.
    auto* wrapper = new QWidget;
    auto* label = new ElidedLabel(text);
    label->setFont(systemFont(15, QFont::Bold));
    setTextColor(label, Theme::ink());
    auto* layout = new QVBoxLayout(wrapper);
    layout->setContentsMargins(2, 8, 0, 0);
    layout->addWidget(label, 0, Qt::AlignLeft);
    add(wrapper);
    return label;
}

QLabel* KlPage::paragraph(const QString& text)
{
    auto* card = new GlassCard(24, Theme::card());
    // Wraps anywhere when it must, so a long address cannot widen the page.
    auto* label = new ElidedLabel(text);
    label->setMaxLines(0);
    label->setFont(systemFont(13));
    setTextColor(label, Theme::muted());
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(14, 14, 14, 14);
    layout->addWidget(label);
    add(card);
    return label;
}

QLabel* KlPage::kv(const QString& key, const QString& value)
{
    auto* card = new GlassCard(14, Theme::card());
    auto* keyLabel = new ElidedLabel(key);
    keyLabel->setFont(systemFont(13));
    setTextColor(keyLabel, Theme::muted());
    // A key 90 wide can never shrink below 90, while one 200 wide may be squeezed down to 140.
    keyLabel->setMinimumWidth(qMin(keyLabel->sizeHint().width(), kKeyMaxKeptWidth));
    auto* valueLabel = new ElidedLabel(value);
    valueLabel->setFont(systemFont(14, QFont::Bold));
    valueLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setTextColor(valueLabel, Theme::ink());
    // The key alone sets the card's height (12 above and below it); the value is centred
    // on the card.
    valueLabel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
    auto* layout = new QHBoxLayout(card);
    layout->setContentsMargins(14, 12, 14, 12);
    layout->setSpacing(12); // the least room between key and value
    layout->addWidget(keyLabel);
    // The stretch gives the value the spare width.
    layout->addWidget(valueLabel, 1);
    add(card, 8);
    return valueLabel;
}

AccentButton* KlPage::primaryButton(const QString& title, Action action)
{
    // The lambda drops the button argument to fit the shared signature. The test matters because
    // calling an empty std::function throws.
    return addPrimaryButton(title, [action](QAbstractButton*) {
        if (action)
            action();
    });
}

SoftButton* KlPage::softButton(const QString& title, Action action)
{
    return addSoftButton(title, [action](QAbstractButton*) {
        if (action)
            action();
    });
}

AccentButton* KlPage::addPrimaryButton(const QString& title, ButtonAction action)
{
    auto* button = new AccentButton;
    button->setText(title);
    button->setFixedHeight(48);
    connectAction(button, std::move(action));
    add(button, 12);
    return button;
}

SoftButton* KlPage::addSoftButton(const QString& title, ButtonAction action)
{
    auto* button = new SoftButton;
    button->setText(title);
    button->setFixedHeight(44);
    connectAction(button, std::move(action));
    add(button);
    return button;
}

void KlPage::connectAction(QAbstractButton* button, ButtonAction action)
{
    // The captured button is the signal's own sender, so it exists whenever the click arrives.
    connect(button, &QAbstractButton::clicked, this, [button, action] {
        if (action)
            action(button);
    });
}

// Serves plain callables; the member-function overload in the header builds the same card through
// makeLinkCard() but attaches its own target.
GlassCard* KlPage::linkRow(const QString& title, const QString& subtitle, Action action)
{
    GlassCard* card = makeLinkCard(title, subtitle);
    auto* target = new TapTarget(this, [action](QObject*, QWidget*) {
        if (action)
            action();
    });
    target->attachTo(card);
    return card;
}

// Adds the card as a row without any action; the caller attaches the tap. Only the card is
// returned, so the object names are what findChild() can use to reach its labels.
GlassCard* KlPage::makeLinkCard(const QString& title, const QString& subtitle)
{
    auto* card = new GlassCard(16, Theme::card());
    card->setCursor(Qt::PointingHandCursor);
    auto* titleLabel = new ElidedLabel(title);
    titleLabel->setObjectName(QStringLiteral("kl-link-title"));
    titleLabel->setFont(systemFont(15, QFont::Bold));
    setTextColor(titleLabel, Theme::ink());
    auto* subtitleLabel = new ElidedLabel(subtitle);
    subtitleLabel->setObjectName(QStringLiteral("kl-link-subtitle"));
    subtitleLabel->setFont(systemFont(12));
    subtitleLabel->setMaxLines(2);
    setTextColor(subtitleLabel, Theme::muted());
    auto* chevron = makeLabel(QStringLiteral("›"), Theme::faint(), systemFont(22));
    chevron->setObjectName(QStringLiteral("kl-link-chevron"));

    auto* texts = new QVBoxLayout;
    texts->setSpacing(3);
    texts->addWidget(titleLabel);
    texts->addWidget(subtitleLabel);
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(14, 12, 12, 12);
    row->setSpacing(8); // text never runs under the chevron
    row->addLayout(texts, 1);
    row->addWidget(chevron, 0, Qt::AlignVCenter);
    add(card, 8);
    return card;
}

QLineEdit* KlPage::textField(const QString& placeholder)
{
    auto* field = new QLineEdit;
    styleTextField(field, placeholder, 14);
    // Fixed so that the row keeps this height whatever the font asks for.
    field->setFixedHeight(46);
    add(field, 8);
    return field;
}
