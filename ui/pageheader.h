#pragma once

#include <QWidget>

class KlButton;
class QLabel;

// The header of a page: back button on the left, and a centred strip 90 points in from
// both sides with the icon, the title and the subtitle. The header attaches no action to
// the back button; its owner connects to backButton()->clicked. The owner sets the frame
// (pages use height 92).
class PageHeader : public QWidget {
    Q_OBJECT
public:
    PageHeader(const QString& title, const QString& subtitle, bool showBack, const QString& icon,
        QWidget* parent = nullptr);

    KlButton* backButton() const { return m_backButton; }
    QLabel* iconLabel() const { return m_iconLabel; }
    QLabel* titleLabel() const { return m_titleLabel; }
    QLabel* subtitleLabel() const { return m_subtitleLabel; }

    // Places the four subviews for the current size; runs on every resize.
    void layoutSubviews();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    KlButton* m_backButton;
    QLabel* m_iconLabel;
    QLabel* m_titleLabel;
    QLabel* m_subtitleLabel;
};
