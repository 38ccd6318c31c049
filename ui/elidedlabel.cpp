/*
 * Draws plain text cut to a line limit. visibleLines() wraps each newline-separated paragraph with
 * QTextLayout and cuts the last line; cachedLines() keeps the result for one width, text and font.
 * heightForWidth() and paintEvent() both read that cache, so the height reserved for a width
 * matches the lines drawn at it. Painting also keeps the lines as shaped QStaticText, which
 * cachedLines() drops whenever it computes the lines again.
 */
#include "elidedlabel.h"

#include <QPainter>
#include <QTextLayout>

ElidedLabel::ElidedLabel(const QString& text, QWidget* parent)
    : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setText(text);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

void ElidedLabel::setMaxLines(int lines)
{
    m_maxLines = qMax(0, lines);
    // The cache is not keyed by the line limit, so a new limit has to invalidate it here.
    m_cachedWidth = -1;
    QSizePolicy policy = sizePolicy();
    policy.setHeightForWidth(m_maxLines != 1);
    setSizePolicy(policy);
    updateGeometry();
    update();
}

QStringList ElidedLabel::visibleLines(int width, bool* elided) const
{
    const QFontMetrics metrics(font());
    QStringList lines;
    QString rest; // from the start of the last visible line to the end of the text
    *elided = false;
    // Margins wider than the label would give a zero or negative width.
    width = qMax(1, width);
    const QString all = text();
    const QStringList paragraphs = all.split(QLatin1Char('\n'));
    qsizetype offset = 0; // of the current paragraph in `all`
    for (const QString& paragraph : paragraphs) {
        QTextLayout layout(paragraph, font());
        QTextOption option;
        option.setWrapMode(
            m_maxLines == 1 ? QTextOption::NoWrap : QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            // One more line exists than may be shown. With a limit of 2 the third line stops the
            // loop, and `rest` still starts at the second.
            if (m_maxLines > 0 && lines.size() == m_maxLines) {
                *elided = true;
                break;
            }
            lines.append(paragraph.mid(line.textStart(), line.textLength()));
            rest = all.mid(offset + line.textStart());
        }
        layout.endLayout();
        if (*elided)
            break;
        // The extra 1 is the newline that split() removed: in "ab\ncd" the second paragraph starts
        // at 3.
        offset += paragraph.size() + 1;
    }
    if (lines.isEmpty())
        return lines;
    // With a limit of 1 nothing wraps, so a single long paragraph never trips the line count; the
    // width test catches it.
    if (*elided || metrics.horizontalAdvance(lines.last()) > width) {
        // The last visible line carries everything that did not fit, cut with "…".
        rest.replace(QLatin1Char('\n'), QLatin1Char(' '));
        // Once newlines are spaces the remaining text may fit, and elidedText() would then leave
        // no mark. With a limit of 1, "a\nb" in a wide label becomes "a b" and is drawn as "a
        // b……".
        if (metrics.horizontalAdvance(rest) <= width)
            rest = metrics.elidedText(rest + QStringLiteral("……"), Qt::ElideRight, width);
        lines.last() = metrics.elidedText(rest, Qt::ElideRight, width);
        *elided = true;
    }
    return lines;
}

QSize ElidedLabel::sizeHint() const
{
    const QFontMetrics metrics(font());
    // Counts paragraphs, not wrapped lines, as no width is given here. With a limit of 2,
    // "a\nbb\nccc" asks for the width of its widest paragraph and the height of two lines.
    int widest = 0;
    int count = 0;
    for (const QString& paragraph : text().split(QLatin1Char('\n'))) {
        widest = qMax(widest, metrics.horizontalAdvance(paragraph));
        ++count;
    }
    if (m_maxLines == 1)
        count = 1;
    else if (m_maxLines > 0)
        count = qMin(count, m_maxLines);
    const QMargins margins = contentsMargins();
    return { widest + margins.left() + margins.right(),
        count * metrics.lineSpacing() + margins.top() + margins.bottom() };
}

QSize ElidedLabel::minimumSizeHint() const
{
    // Never forces its row wider: it cuts its text instead.
    const QMargins margins = contentsMargins();
    return { 0, QFontMetrics(font()).height() + margins.top() + margins.bottom() };
}

bool ElidedLabel::hasHeightForWidth() const { return m_maxLines != 1; }

const QStringList& ElidedLabel::cachedLines(int width, bool* elided) const
{
    // Text and font are compared on each call because the QLabel setters that change them do not
    // reset this cache.
    if (width != m_cachedWidth || text() != m_cachedText || font() != m_cachedFont) {
        m_cachedLines = visibleLines(width, &m_cachedElided);
        m_shaped.clear();
        m_cachedWidth = width;
        m_cachedText = text();
        m_cachedFont = font();
    }
    *elided = m_cachedElided;
    return m_cachedLines;
}

int ElidedLabel::heightForWidth(int width) const
{
    const QMargins margins = contentsMargins();
    bool elided = false;
    const qsizetype lines
        = qMax<qsizetype>(1, cachedLines(width - margins.left() - margins.right(), &elided).size());
    return int(lines) * QFontMetrics(font()).lineSpacing() + margins.top() + margins.bottom();
}

void ElidedLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(palette().color(foregroundRole()));
    const QRect area = contentsRect();
    const QFontMetrics metrics(font());
    // m_elided is written here and not in heightForWidth(), so widths a layout merely tries out do
    // not change isElided().
    const QStringList& lines = cachedLines(area.width(), &m_elided);
    // cachedLines() empties m_shaped along with the old lines, so equal sizes mean the shaped text
    // is still current.
    if (m_shaped.size() != lines.size()) {
        m_shaped.clear();
        for (const QString& line : lines) {
            QStaticText shaped(line);
            shaped.setTextFormat(Qt::PlainText);
            shaped.setPerformanceHint(QStaticText::AggressiveCaching);
            shaped.prepare(QTransform(), font());
            m_shaped.append(shaped);
        }
    }
    const int total = int(lines.size()) * metrics.lineSpacing();
    int y = area.top();
    // Text taller than the area starts above it: 30 pixels of lines in an area of 20 begin at -5
    // and overflow evenly.
    if (alignment() & Qt::AlignVCenter)
        y += (area.height() - total) / 2;
    else if (alignment() & Qt::AlignBottom)
        y += area.height() - total;
    for (const QStaticText& line : std::as_const(m_shaped)) {
        qreal x = area.left();
        const qreal width = line.size().width();
        // QRect::right() is left + width - 1, hence the added 1.
        if (alignment() & Qt::AlignRight)
            x = area.right() + 1 - width;
        else if (alignment() & Qt::AlignHCenter)
            x = area.left() + (area.width() - width) / 2;
        painter.drawStaticText(
            QPointF(x, y + (metrics.lineSpacing() - line.size().height()) / 2), line);
        y += metrics.lineSpacing();
    }
}
