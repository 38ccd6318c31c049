/*
 * Draws a row of equal segments with a thumb on the selected one, and changes the selection by
 * mouse or keyboard. Mouse and key handlers work out an index and hand it to choose(), the path
 * that emits valueChanged; setSelectedSegmentIndex() changes the selection from code without that
 * signal. Painting and hit testing both take their geometry from segmentRect(), so what is drawn
 * and what is pressed stay in step. m_pressed holds the segment under the press until the release.
 */
#include "segmentedcontrol.h"

#include "accessibility.h"
#include "focusring.h"
#include "fonts.h"
#include "roundedrect.h"
#include "theme.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace {

constexpr qreal kTrackRadius = 12;
// The track radius less the inset (12 - 3), so the thumb's corners run parallel to the track's.
constexpr qreal kThumbRadius = 9;
constexpr int kThumbInset = 3; // the thumb sits this far inside the track
constexpr int kTitlePadding = 8; // each side of a title inside its segment

QFont titleFont(bool selected)
{
    return systemFont(13, selected ? QFont::DemiBold : QFont::Normal);
}

} // namespace

SegmentedControl::SegmentedControl(const QStringList& titles, QWidget* parent)
    : QWidget(parent)
    , m_titles(titles)
    , m_tint(Theme::accent())
{
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAttribute(Qt::WA_Hover);
    FocusRing::track(this, kTrackRadius);
    Accessibility::install();
}

void SegmentedControl::setSelectedSegmentIndex(int index)
{
    // kNoSegment is accepted and clears the selection; other indexes out of range leave it as it
    // was.
    if (index != kNoSegment && (index < 0 || index >= numberOfSegments()))
        return;
    if (m_selected == index)
        return;
    // After the swap `index` holds the old selection, so the call below passes old then new, in
    // the same order as choose().
    std::swap(m_selected, index);
    update();
    Accessibility::segmentSelected(this, index, m_selected);
}

void SegmentedControl::setSelectedSegmentTintColor(const QColor& color)
{
    m_tint = color;
    update();
}

QRect SegmentedControl::segmentRect(int index) const
{
    const int count = numberOfSegments();
    if (index < 0 || index >= count)
        return {};
    // Equal widths; the last segment takes the rounding remainder.
    const int left = width() * index / count;
    // The same formula gives this right edge and the next segment's left edge, so there are no
    // gaps or overlaps: a width of 101 with three segments has edges at 0, 33, 67 and 101.
    const int right = width() * (index + 1) / count;
    return QRect(left, 0, right - left, height());
}

int SegmentedControl::segmentAt(const QPoint& point) const
{
    if (!rect().contains(point))
        return kNoSegment;
    for (int i = 0; i < numberOfSegments(); ++i) {
        if (segmentRect(i).contains(point))
            return i;
    }
    return kNoSegment;
}

QSize SegmentedControl::sizeHint() const
{
    // Measured in the heavier selected font, so the hint does not change with the selection.
    const QFontMetrics metrics(titleFont(true));
    int widest = 0;
    for (const QString& title : m_titles)
        widest = qMax(widest, metrics.horizontalAdvance(title));
    // Each segment is sized for the widest title because widths are equal: three titles, the
    // widest 40, give 3 * (40 + 16 + 6) = 186.
    return { int(m_titles.size()) * (widest + 2 * kTitlePadding + 2 * kThumbInset), kHeight };
}

QSize SegmentedControl::minimumSizeHint() const
{
    // Leaves out the title widths, as paintEvent() elides titles that do not fit.
    return { int(m_titles.size()) * (2 * kTitlePadding + 2 * kThumbInset), kHeight };
}

void SegmentedControl::choose(int index)
{
    // Choosing the selected segment again does nothing, so valueChanged marks real changes only.
    if (index < 0 || index >= numberOfSegments() || index == m_selected)
        return;
    // Stored before the signal goes out, so a slot that reads the selection sees the new one.
    const int previous = std::exchange(m_selected, index);
    update();
    Accessibility::segmentSelected(this, previous, index);
    Q_EMIT valueChanged(index);
}

void SegmentedControl::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        painter.setOpacity(0.5);

    const QRectF track = rect();
    painter.fillPath(roundedRectPath(track, kTrackRadius), Theme::card());
    strokeRoundedRectInside(painter, track, kTrackRadius, 1, Theme::stroke());

    const int count = numberOfSegments();
    // Hairlines between two unselected neighbours only, as the thumb covers its own edges.
    for (int i = 1; i < count; ++i) {
        // Line i is the border between segments i - 1 and i. With four segments and segment 1
        // selected, only the line at i = 3 is drawn.
        if (i == m_selected || i - 1 == m_selected)
            continue;
        // Half a point in, the 1-point pen covers one column instead of smearing over two under
        // antialiasing.
        const qreal x = segmentRect(i).left() + 0.5;
        painter.setPen(QPen(Theme::strokeSoft(), 1));
        painter.drawLine(QPointF(x, 9), QPointF(x, height() - 9));
    }

    if (m_selected != kNoSegment) {
        const QRectF thumb = QRectF(segmentRect(m_selected))
                                 .adjusted(kThumbInset, kThumbInset, -kThumbInset, -kThumbInset);
        painter.fillPath(roundedRectPath(thumb, kThumbRadius), m_tint);
    }

    for (int i = 0; i < count; ++i) {
        const bool selected = i == m_selected;
        const QFont font = titleFont(selected);
        QColor colour = selected ? QColor(Qt::white) : Theme::muted();
        // Pressing an unselected segment darkens or lightens its title to the ink colour as
        // feedback; the selected title keeps its white on the thumb.
        if (i == m_pressed && !selected)
            colour = Theme::ink();
        painter.setFont(font);
        painter.setPen(colour);
        const QRect box = segmentRect(i).adjusted(kTitlePadding, 0, -kTitlePadding, 0);
        const QString title
            = QFontMetrics(font).elidedText(m_titles[i], Qt::ElideRight, box.width());
        painter.drawText(box, Qt::AlignCenter | Qt::TextSingleLine, title);
    }
}

void SegmentedControl::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    m_pressed = segmentAt(event->position().toPoint());
    update();
}

void SegmentedControl::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    const bool wasPressed = m_pressed != kNoSegment;
    // Cleared before choose(), whose signal may run code that repaints or changes this control.
    m_pressed = kNoSegment;
    update();
    // As on a phone, the finger may slide to a neighbour before lifting; lifting outside
    // the control selects nothing.
    if (wasPressed)
        choose(segmentAt(event->position().toPoint()));
}

void SegmentedControl::keyPressEvent(QKeyEvent* event)
{
    // Alt+Left belongs to the screen (it goes back).
    if (event->modifiers() & Qt::AltModifier) {
        QWidget::keyPressEvent(event);
        return;
    }
    // With no titles this is -1, and choose() refuses the indexes the keys then produce.
    const int last = numberOfSegments() - 1;
    // Counting no selection as -1 makes Right land on segment 0. Left needs its own case to land
    // there too.
    const int from = m_selected == kNoSegment ? -1 : m_selected;
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Up:
        // The clamps stop at the ends without wrapping: Left on segment 0 asks for 0 again, which
        // choose() ignores.
        choose(m_selected == kNoSegment ? 0 : qMax(0, from - 1));
        break;
    case Qt::Key_Right:
    case Qt::Key_Down:
        choose(qMin(last, from + 1));
        break;
    case Qt::Key_Home:
        choose(0);
        break;
    case Qt::Key_End:
        choose(last);
        break;
    default:
        // The base class ignores keys it does not use, so Escape travels on to the parent and can
        // reach Screen::keyPressEvent().
        QWidget::keyPressEvent(event);
        return;
    }
    // Accepted even when the selection did not move, so an arrow at either end does not go on to
    // scroll an enclosing page.
    event->accept();
}
