#pragma once

#include <api/result.h>
#include <api/room.h>
#include <ui/klpage.h>
#include <ui/repeatingtask.h>

#include <optional>

class GomokuBoard;
class QLabel;
class QLineEdit;

// The online Gomoku room: create a room or join one by its number, then follow it by
// polling every 1.5 s while the page is on screen. The server holds the game and judges
// every move; the page shows the room as last received and sends the player's taps.
class GomokuRoomPage : public KlPage {
    Q_OBJECT
public:
    static constexpr int kPollMs = 1500;

    explicit GomokuRoomPage(QWidget* parent = nullptr);

    // Tests poll faster; takes effect when the next room is entered.
    void setPollInterval(int ms) { m_pollMs = ms; }

    GomokuBoard* board() const { return m_board; }
    QLabel* status() const { return m_status; }
    QLineEdit* codeField() const { return m_codeField; }
    // From entering a room until the page leaves the screen.
    bool polling() const { return m_poll.running(); }
    int pollIntervalMs() const { return m_poll.intervalMs(); }
    const std::optional<Api::Room>& room() const { return m_room; }
    int myColor() const { return m_myColor; }

    void tapCreate();
    void tapJoin();
    void tapRefresh() { poll(); }
    void tapBoard(int index);

    void enter(const std::optional<Api::Room>& room);
    void poll();
    void updateBoard();

protected:
    void viewDidLoad() override;
    void viewWillDisappear() override;

private:
    // Error text to the status, else a room replaces the stored one.
    void takeAnswer(const Api::Result<std::optional<Api::Room>>& answer);

    GomokuBoard* m_board;
    QLabel* m_status;
    QLineEdit* m_codeField = nullptr;
    RepeatingTask m_poll { this };
    int m_pollMs = kPollMs;
    std::optional<Api::Room> m_room;
    int m_myColor = 0;
};
