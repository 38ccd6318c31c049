#pragma once

#include <QColor>
#include <QStringList>
#include <QWidget>

// A row of mutually exclusive segments, as a phone's segmented control: a translucent
// rounded track (Theme::card, 1-point Theme::stroke border) with the selected segment drawn
// as a tinted thumb. A click selects the segment under the pointer; with focus, Left/Right
// (and Up/Down, Home/End) move the selection. valueChanged is sent only for a change made by
// the user; setSelectedSegmentIndex() changes it silently.
class SegmentedControl : public QWidget {
    Q_OBJECT
public:
    // No segment selected.
    static constexpr int kNoSegment = -1;

    explicit SegmentedControl(const QStringList& titles, QWidget* parent = nullptr);

    int numberOfSegments() const { return int(m_titles.size()); }
    QString titleForSegment(int index) const { return m_titles.value(index); }

    int selectedSegmentIndex() const { return m_selected; }
    // kNoSegment or a valid index; anything else is ignored.
    void setSelectedSegmentIndex(int index);
    // Selects `index` as a tap on it does (valueChanged when the selection changes).
    void tapSegment(int index) { choose(index); }

    // Fill of the selected segment (Theme::accent unless set).
    QColor selectedSegmentTintColor() const { return m_tint; }
    void setSelectedSegmentTintColor(const QColor& color);

    // Where segment `index` lies in this widget (empty for an invalid index).
    QRect segmentRect(int index) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    static constexpr int kHeight = 36;

Q_SIGNALS:
    void valueChanged(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    int segmentAt(const QPoint& point) const;
    // Selects `index` for the user and tells the listeners when it changed.
    void choose(int index);

    QStringList m_titles;
    int m_selected = kNoSegment;
    int m_pressed = kNoSegment;
    QColor m_tint;
};
