#pragma once

#include "roomsnapshot.h"

#include <ui/klpage.h>

#include <QJsonObject>
#include <QPointer>
#include <QTimer>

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

    GomokuBoard* board() const { return m_board; }
    QLabel* status() const { return m_status; }
    QLineEdit* codeField() const { return m_codeField; }
    // The poll timer, null before a room is entered and after the page left the screen.
    QTimer* timer() const { return m_timer; }
    const std::optional<RoomSnapshot>& room() const { return m_room; }
    int myColor() const { return m_myColor; }

    void tapCreate();
    void tapJoin();
    void tapRefresh() { poll(); }
    void tapBoard(int index);

    void enter(const std::optional<QJsonObject>& room);
    void poll();
    void updateBoard();

protected:
    void viewDidLoad() override;
    void viewWillDisappear() override;

private:
    // Error text to the status, else a room object replaces the stored one.
    void takeAnswer(const std::optional<QJsonObject>& room, const std::optional<QString>& error);

    GomokuBoard* m_board;
    QLabel* m_status;
    QLineEdit* m_codeField = nullptr;
    QPointer<QTimer> m_timer;
    std::optional<RoomSnapshot> m_room;
    int m_myColor = 0;
};
