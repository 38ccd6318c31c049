#pragma once

#include "communitypage.h"

#include <QLabel>

class QVariantAnimation;

// The cat as drawn on the feed page: a label that can be drawn larger about its centre.
class BouncingLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;

    qreal scale() const { return m_scale; }
    void setScale(qreal scale);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal m_scale = 1.0;
};

// Feed the cat: every tap counts once and makes the cat bounce. Nothing is sent or stored.
class FeedPage : public CommunityPage {
    Q_OBJECT
public:
    FeedPage(const QString& title, const QString& subtitle, const QString& icon);

    void tapCat();

    qint64 fish() const { return m_fish; }
    BouncingLabel* cat() const { return m_cat; }
    QLabel* info() const { return m_info; }
    QVariantAnimation* bounce() const { return m_bounce; }

protected:
    void viewDidLoad() override;

private:
    qint64 m_fish = 0;
    BouncingLabel* m_cat;
    QLabel* m_info;
    QVariantAnimation* m_bounce;
};
