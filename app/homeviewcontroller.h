#pragma once

#include "menuitem.h"

#include <ui/screen.h>

#include <QList>

class GlassCard;
class KlButton;
class QAbstractButton;
class QLabel;
class QScrollArea;

// The hub after sign-in: a fixed header with the logout button over a scrolling area with
// the welcome line, the profile card and the thirty menu buttons.
class HomeViewController : public Screen {
    Q_OBJECT
public:
    explicit HomeViewController(QWidget* parent = nullptr);
    ~HomeViewController() override;

    // Read-only access for tests and screenshots.
    QScrollArea* scroll() const { return m_scroll; }
    QWidget* content() const { return m_content; }
    KlButton* logoutButton() const { return m_logoutButton; }
    QLabel* welcome() const { return m_welcome; }
    GlassCard* card() const { return m_card; }
    QLabel* nick() const { return m_nick; }
    QLabel* badge() const { return m_badge; }
    GlassCard* badgeCard() const { return m_badgeCard; }
    QLabel* shortId() const { return m_shortId; }
    QList<QLabel*> statValues() const { return m_statValues; }
    QLabel* idValue() const { return m_idValue; }
    QLabel* sectionBadge() const { return m_sectionBadge; }
    QWidget* grid() const { return m_grid; }
    QList<KlButton*> gridButtons() const { return m_gridButtons; }

protected:
    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;
    // The arrows move between the menu entries by their places in the grid.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void updateProfile();
    int badgeWidth() const;
    void tapMenuItem(QAbstractButton* button);
    void tapLogout();

    QScrollArea* m_scroll;
    QWidget* m_content;
    QLabel* m_barTitle;
    KlButton* m_logoutButton;
    QLabel* m_welcome;
    GlassCard* m_card;
    GlassCard* m_avatarRing;
    QLabel* m_avatar;
    QLabel* m_avatarYear;
    QLabel* m_nick;
    GlassCard* m_badgeCard;
    QLabel* m_badge;
    QLabel* m_shortId;
    QList<GlassCard*> m_statCards;
    QList<QLabel*> m_statValues;
    QList<QLabel*> m_statNames;
    QLabel* m_rankLabel;
    GlassCard* m_rankBar;
    GlassCard* m_rankFill;
    GlassCard* m_idRow;
    QLabel* m_idTitle;
    QLabel* m_idValue;
    QLabel* m_sectionTitle;
    GlassCard* m_sectionBadgeCard;
    QLabel* m_sectionBadge;
    QWidget* m_grid;
    QList<KlButton*> m_gridButtons;
    const QList<MenuItem> m_menu;
};
