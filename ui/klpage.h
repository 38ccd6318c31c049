#pragma once

#include "glasscard.h"
#include "screen.h"
#include "taptarget.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <functional>
#include <type_traits>

class AccentButton;
class KlButton;
class PageHeader;
class QAbstractButton;
class QLabel;
class QLineEdit;
class QScrollArea;
class QSpacerItem;
class QVBoxLayout;
class SoftButton;

// The scrolling page most screens are built on: a PageHeader (back button shown) at
// (0, T + 4, W, 92), under it a scroll area starting 6 points below the header and reaching
// the bottom, and in it a vertical stack of rows (spacing 10, insets 16 left/right, 8 top,
// 30 bottom, as wide as the visible area). Subclasses call KlPage::viewDidLoad() first and
// then the builders; the builders also work from the constructor.
//
// Actions. A button or link-row action is one of the page's own member functions, taking
// nothing or the tapped widget:
//     primaryButton(u"发布留言"_s, &BoardPage::tapPost);
//     softButton(u"刷新"_s, &BoardPage::tapRefresh);
//     linkRow(u"标题"_s, u"说明"_s, &ToolsPage::tapOpen);
// with `void tapPost()`, `void tapRefresh(QAbstractButton*)` and `void tapOpen()` (or
// `tapOpen(QWidget*)`), or any callable, which is connected with the page as its context
// object. Either way the page is the receiver, so once it is destroyed no action runs.
class KlPage : public Screen {
    Q_OBJECT
public:
    using Action = std::function<void()>;

    KlPage(const QString& title, const QString& subtitle, const QString& icon,
        QWidget* parent = nullptr);
    ~KlPage() override;

    PageHeader* header() const { return m_header; }
    QScrollArea* scroll() const { return m_scroll; }
    // The widget holding the rows (inside scroll()).
    QWidget* stack() const { return m_stack; }
    // The rows in order. A row that is deleted leaves the list (and its gap) at once; a
    // hidden row keeps its place but no gap, as in a phone's stack view.
    QList<QWidget*> rows() const;

    static constexpr int kHeaderHeight = 92;
    static constexpr int kStackSpacing = 10;

    // Pops this page, animated; does nothing outside a navigation stack. Wired to the back
    // button.
    void tapBack();

    // Appends `view` as the next row with `gap` points above it (between visible rows). 10, the
    // stack's own spacing, leaves the spacing untouched. As in a phone stack view, the gap is kept
    // as the spacing after the previous last row; on an empty stack it is kept after `view` itself,
    // so it then separates `view` from the row appended next.
    void add(QWidget* view, int gap = kStackSpacing);

    // A heading (ink, 15 bold); returns its label so the text can change later.
    QLabel* section(const QString& text);
    // A card (radius 24) of wrapped muted 13-point text; returns the text label.
    QLabel* paragraph(const QString& text);
    // A card (radius 14) with the key on the left and the value on the right, 8 below the
    // previous row; returns the value label.
    QLabel* kv(const QString& key, const QString& value);
    // An AccentButton 48 high, 12 below the previous row.
    AccentButton* primaryButton(const QString& title, Action action);
    // A SoftButton 44 high, at the normal spacing.
    SoftButton* softButton(const QString& title, Action action);
    // A tappable card (radius 16) with title, subtitle (at most 2 lines) and a chevron,
    // 8 below the previous row; a tap anywhere on it fires `action`.
    GlassCard* linkRow(const QString& title, const QString& subtitle, Action action);
    // A single-line text field 46 high, 8 below the previous row.
    QLineEdit* textField(const QString& placeholder);

    template <class Page, class... Arg>
    AccentButton* primaryButton(const QString& title, void (Page::*action)(Arg...))
    {
        return addPrimaryButton(title, buttonAction(action));
    }
    template <class Page, class... Arg>
    SoftButton* softButton(const QString& title, void (Page::*action)(Arg...))
    {
        return addSoftButton(title, buttonAction(action));
    }
    template <class Page, class... Arg>
    GlassCard* linkRow(const QString& title, const QString& subtitle, void (Page::*action)(Arg...))
    {
        static_assert(std::is_base_of_v<KlPage, Page>, "the action must be the page's own");
        GlassCard* card = makeLinkCard(title, subtitle);
        TapTarget::attach(card, static_cast<Page*>(this), action);
        return card;
    }

protected:
    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Row {
        QPointer<QWidget> view;
        const QObject* identity; // the same object, still comparable while it is destroyed
        QSpacerItem* gapAbove;
    };
    // Sizes every gap from the rows that are visible now.
    void updateGaps();
    void forgetRow(QObject* view);

    using ButtonAction = std::function<void(QAbstractButton*)>;

    template <class Page, class... Arg> ButtonAction buttonAction(void (Page::*action)(Arg...))
    {
        static_assert(std::is_base_of_v<KlPage, Page>, "the action must be the page's own");
        static_assert(sizeof...(Arg) == 0 || std::is_same_v<void(Arg...), void(QAbstractButton*)>,
            "a button action takes nothing or the tapped QAbstractButton*");
        auto* page = static_cast<Page*>(this);
        return [page, action](QAbstractButton* button) {
            if constexpr (sizeof...(Arg) == 0)
                (page->*action)();
            else
                (page->*action)(button);
        };
    }
    AccentButton* addPrimaryButton(const QString& title, ButtonAction action);
    SoftButton* addSoftButton(const QString& title, ButtonAction action);
    // Connects with this page as the context object: a destroyed page is never called.
    void connectAction(QAbstractButton* button, ButtonAction action);
    GlassCard* makeLinkCard(const QString& title, const QString& subtitle);

    PageHeader* m_header;
    QScrollArea* m_scroll;
    QWidget* m_stack;
    QVBoxLayout* m_stackLayout;
    QList<Row> m_rows;
    QHash<const QObject*, int> m_spacingAfter;
};
