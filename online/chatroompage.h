#pragma once

#include "chatlist.h"

#include <ui/repeatingtask.h>
#include <ui/screen.h>

#include <QList>
#include <QStringList>

class GlassCard;
class KlButton;
class QAbstractButton;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QListView;
class QScrollArea;
class SoftButton;

// The site-wide chat room: the latest 80 lines, reloaded every 4 s while automatic refresh is
// on and the page is on screen, an input bar with a counter in user-perceived characters, a
// row of tools and a sideways emoji panel. It draws its own header and lays out by frames.
class ChatRoomPage : public Screen {
    Q_OBJECT
public:
    static constexpr int kRefreshMs = 4000;
    static constexpr int kLimit = 80;
    static constexpr int kMaxChars = 200;
    // The backend refuses a text with a character stacked from more code points than this.
    static constexpr int kMaxCodePointsPerChar = 8;

    explicit ChatRoomPage(QWidget* parent = nullptr);
    ~ChatRoomPage() override;

    // Tests refresh faster; takes effect when the view loads.
    void setRefreshInterval(int ms) { m_refreshMs = ms; }

    static const QStringList& emojis();

    KlButton* backButton() const { return m_back; }
    QLabel* titleLabel() const { return m_titleLabel; }
    QLabel* subLabel() const { return m_subLabel; }
    SoftButton* refreshButton() const { return m_refreshButton; }
    SoftButton* autoButton() const { return m_autoButton; }
    QListView* table() const { return m_table; }
    ChatListModel* model() const { return m_model; }
    QWidget* toolsRow() const { return m_toolsRow; }
    SoftButton* toolButton(const QString& title) const;
    GlassCard* inputBar() const { return m_inputBar; }
    QLineEdit* input() const { return m_input; }
    KlButton* sendButton() const { return m_sendButton; }
    QLabel* countLabel() const { return m_countLabel; }
    QScrollArea* emojiRow() const { return m_emojiRow; }
    QWidget* emojiStack() const { return m_emojiStack; }
    QList<KlButton*> emojiButtons() const { return m_emojiButtons; }

    const QList<Api::ChatMessage>& messages() const { return m_messages; }
    bool autoRefresh() const { return m_autoRefresh; }
    bool emojiOpen() const { return m_emojiOpen; }
    // From loading the view until the page leaves the screen.
    bool refreshing() const { return m_refresh.running(); }
    int refreshIntervalMs() const { return m_refresh.intervalMs(); }

    void tapBack();
    void tapRefresh() { load(true); }
    void tapToggleAuto();
    void tapTool(QAbstractButton* button);
    void tapEmoji(QAbstractButton* button);
    // Opens or closes the emoji panel (the "表情" tool and Ctrl+E). From the keyboard the first
    // emoji takes the focus as the panel opens, and the input takes it back as it closes.
    void toggleEmoji(bool byKeyboard);
    void textChanged();
    void tapSend();

    // Loads the latest lines; `announce` counts every line as new (first load and "刷新").
    void load(bool announce);
    // Shows a delivered list as a load does: counts, subtitle, rows, scrolled to the end.
    void showMessages(QList<Api::ChatMessage> messages, bool announce);

protected:
    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;
    void viewWillDisappear() override;
    void keyPressEvent(QKeyEvent* event) override;
    // Ctrl+E in the input, and the arrows between the emojis.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    KlButton* m_back;
    QLabel* m_titleLabel;
    QLabel* m_subLabel;
    SoftButton* m_refreshButton;
    SoftButton* m_autoButton;
    QListView* m_table;
    ChatListModel* m_model;
    ChatRowDelegate* m_delegate;
    QWidget* m_toolsRow;
    QHBoxLayout* m_toolsLayout;
    GlassCard* m_inputBar;
    QLineEdit* m_input;
    KlButton* m_sendButton;
    QLabel* m_countLabel;
    QScrollArea* m_emojiRow;
    QWidget* m_emojiStack;
    QHBoxLayout* m_emojiLayout;
    QList<KlButton*> m_emojiButtons;

    QList<Api::ChatMessage> m_messages;
    bool m_autoRefresh = true;
    RepeatingTask m_refresh { this };
    int m_refreshMs = kRefreshMs;
    bool m_emojiOpen = false;
};
