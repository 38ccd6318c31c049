// A small drawn stone that marks a game (the chooser shows one per game card).
#pragma once

#include <QWidget>

class PieceDot : public QWidget {
    Q_OBJECT
public:
    enum class Kind { black, white, red };

    explicit PieceDot(Kind kind, QWidget* parent = nullptr);

    Kind kind() const { return m_kind; }
    // The stone's diameter: min(width, height) - 4.
    qreal diameter() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Kind m_kind;
};
