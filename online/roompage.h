#pragma once

#include <api/api.h>
#include <ui/klpage.h>
#include <ui/repeatingtask.h>

#include <QString>

#include <functional>

#include <optional>

class QAbstractButton;
class QLabel;
class QLineEdit;

// What every online room shares: create a room or join one by its number, follow it by
// polling every 1.5 s while the page is on screen, resign, show how the game ended, and offer
// the member's unfinished game when the page opens. The server holds the game and judges every
// move; the page shows the newest room it has heard of. Each game's page only draws the room
// and turns taps into moves.
class RoomPage : public KlPage {
    Q_OBJECT
public:
    static constexpr int kPollMs = 1500;

    // Tests poll faster; takes effect when the next room is entered.
    void setPollInterval(int ms) { m_pollMs = ms; }

    Api::RoomGame game() const { return m_game; }
    QLabel* status() const { return m_status; }
    QLineEdit* codeField() const { return m_codeField; }
    QAbstractButton* resignButton() const { return m_resign; }
    QAbstractButton* comeBackButton() const { return m_comeBack; }
    QLabel* comeBackText() const { return m_comeBackText; }
    // From entering a room until the page leaves the screen.
    bool polling() const { return m_poll.running(); }
    int pollIntervalMs() const { return m_poll.intervalMs(); }
    const std::optional<Api::Room>& room() const { return m_room; }
    // 1 for the room's host (who moves first), else 2; 0 before a room is entered.
    int myColor() const { return m_myColor; }

    void tapCreate();
    void tapJoin();
    void tapRefresh() { poll(); }
    void tapResign();
    void tapComeBack();

    void enter(const std::optional<Api::Room>& room);
    void poll();
    void updateBoard();

protected:
    RoomPage(Api::RoomGame game, const QString& subtitle, QWidget* parent);

    void viewDidLoad() override;
    void viewWillDisappear() override;

    // The game's own part: its board view (made once), how it shows a room, the rows it adds
    // under the board, the texts that name the sides, and what ended a game in its words.
    virtual QWidget* boardView() = 0;
    virtual void drawRoom(const Api::Room& room) = 0;
    virtual void addGameRows() { }
    virtual QString sidesText(bool first) const;
    virtual QString helpText() const = 0;
    virtual QString endText(const Api::Room& room) const;
    // What the screen reader hears before the point of a move: "对手落子" and the like.
    virtual QString moveWords(bool mine, int index) const;

    // True when a move may be sent now; says "还没轮到你" when it is the opponent's turn.
    bool mayMove();
    // Sends a move of the room on screen; its answer is taken as a poll's is.
    void sendMove(const std::function<void(QObject*, const QString&, Api::RoomCompletion)>& send);

private:
    // Takes a room answer for the room `askedFor` ("" for a create or join): dropped when
    // another room is on screen now or it is older than the room shown.
    void takeAnswer(const Api::RoomResult& answer, const QString& askedFor);
    void offerUnfinished();
    void notifyChange(const Api::Room& before);
    void announceMove(const Api::Room& before);

    Api::RoomGame m_game;
    QString m_subtitle;
    QLabel* m_status;
    QLineEdit* m_codeField = nullptr;
    QAbstractButton* m_resign = nullptr;
    QLabel* m_comeBackText = nullptr;
    QAbstractButton* m_comeBack = nullptr;
    std::optional<Api::Room> m_unfinished;
    RepeatingTask m_poll { this };
    int m_pollMs = kPollMs;
    std::optional<Api::Room> m_room;
    int m_myColor = 0;
    int m_entering = 0; // creates and joins sent; only the latest one's answer is taken
};
