#pragma once

#include <ui/klpage.h>

#include <QStringList>

class QAbstractButton;

// The game chooser: game, mode, computer level and side, one step at a time in the same
// container, then the chosen game page or the online room.
class ChessTrainingPage : public KlPage {
    Q_OBJECT
public:
    explicit ChessTrainingPage(QWidget* parent = nullptr);

    // The container of the current step's controls (tag 88001).
    QWidget* body() const { return m_body; }
    int step() const { return m_step; }
    int game() const { return m_game; }
    int mode() const { return m_mode; }
    int difficulty() const { return m_difficulty; }
    bool playerFirst() const { return m_playerFirst; }

    // The identifier of a game card or choice button (the game's index, or the step number).
    static QString identifier(const QWidget* view);

    void tapGame(QWidget* card);
    void tapChoice(QAbstractButton* button);
    void previousStep();

protected:
    void viewDidLoad() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rebuild();
    QString subtitle() const;
    void start();
    void startOnline();
    void push(Screen* page);

    QWidget* m_body;
    int m_step = 0;
    int m_game = 0;
    int m_mode = 0;
    int m_difficulty = 1;
    bool m_playerFirst = true;
};
