/*
 * Keeps the chat lines in a flat list model and draws each one as wrapped text in two formats. A
 * row's layout is looked up by row number, then by its text among the layouts set aside at the
 * last reset, and is built only when both miss. Size queries and painting share that lookup, so a
 * row's height always matches the text drawn in it. The row-number cache knows nothing of a row's
 * content, so forget has to run whenever the rows are replaced.
 */
#include "chatlist.h"

#include <ui/fonts.h>
#include <ui/theme.h>

#include <QAbstractItemView>
#include <QPainter>
#include <QTextLayout>

#include <cmath>

using namespace Qt::StringLiterals;

void ChatListModel::setRows(QList<ChatRow> rows)
{
    // Emits modelAboutToBeReset before m_rows changes, which is the moment a delegate can set its
    // layouts aside.
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

int ChatListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant ChatListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const ChatRow& row = m_rows[index.row()];
    switch (role) {
    case Qt::DisplayRole:
        return row.header + row.text;
    case Qt::ForegroundRole:
        return row.own ? Theme::accentLight() : Theme::muted();
    case HeaderRole:
        return row.header;
    case TextRole:
        return row.text;
    case OwnRole:
        return row.own;
    default:
        return {};
    }
}

struct ChatRowDelegate::Laid {
    QString key; // header, text and colour
    // Matches no real wrap width, since textWidth returns at least 40.
    int width = -1;
    QTextLayout layout;
    int height = 0;
};

namespace {

QString keyOf(const QModelIndex& index)
{
    // The separator keeps "ab" + "c" and "a" + "bc" apart. The own flag is part of the key because
    // it decides the header colour stored in the layout.
    return index.data(ChatListModel::HeaderRole).toString() + QChar(u'\x1f')
        + index.data(ChatListModel::TextRole).toString() + QChar(u'\x1f')
        + (index.data(ChatListModel::OwnRole).toBool() ? u'1' : u'0');
}

} // namespace

ChatRowDelegate::ChatRowDelegate(QAbstractItemView* view)
    : QStyledItemDelegate(view)
    , m_view(view)
{
}

ChatRowDelegate::~ChatRowDelegate() = default;

void ChatRowDelegate::forget()
{
    // Drops layouts set aside at the previous reset that no row has taken up since; those in use
    // survive through m_byRow's shared pointers.
    m_byText.clear();
    for (const std::shared_ptr<Laid>& laid : std::as_const(m_byRow))
        if (laid)
            m_byText.insert(laid->key, laid);
    m_byRow.clear();
}

int ChatRowDelegate::textWidth() const
{
    const int viewWidth = m_view ? m_view->viewport()->width() : 0;
    return qMax(40, viewWidth - 2 * kPaddingX);
}

const ChatRowDelegate::Laid& ChatRowDelegate::laidOut(const QModelIndex& index) const
{
    const int width = textWidth();
    // A reference into the hash: filling it below is what stores the layout for this row.
    std::shared_ptr<Laid>& kept = m_byRow[index.row()];
    if (kept && kept->width == width)
        return *kept;
    const QString key = keyOf(index);
    if (const auto before = m_byText.constFind(key);
        before != m_byText.constEnd() && (*before)->width == width) {
        kept = *before;
        return *kept;
    }
    kept = std::make_shared<Laid>();
    kept->key = key;
    kept->width = width;

    const QString header = index.data(ChatListModel::HeaderRole).toString();
    const QString text = index.data(ChatListModel::TextRole).toString();
    static const QFont headerFont = systemFont(12, QFont::DemiBold);
    static const QFont textFont = systemFont(14);

    QTextLayout& layout = kept->layout;
    layout.setText(header + text);
    layout.setFont(textFont);
    QTextOption option(Qt::AlignLeft);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QTextCharFormat headerFormat;
    headerFormat.setFont(headerFont);
    headerFormat.setForeground(index.data(Qt::ForegroundRole).value<QColor>());
    QTextCharFormat textFormat;
    textFormat.setFont(textFont);
    textFormat.setForeground(Theme::ink());
    // Ranges are start and length: a header of 9 and a text of 5 give 0 to 9 and 9 to 14.
    layout.setFormats({ { 0, int(header.size()), headerFormat },
        { int(header.size()), int(text.size()), textFormat } });
    layout.setCacheEnabled(true);

    layout.beginLayout();
    qreal y = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        line.setPosition({ 0, y });
        y += line.height();
    }
    layout.endLayout();
    // Rounded up so the last line is not cut: 33.2 becomes 34, plus 20 of padding makes 54.
    kept->height = int(std::ceil(y)) + 2 * kPaddingY;
    return *kept;
}

QSize ChatRowDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const
{
    return { textWidth() + 2 * kPaddingX, laidOut(index).height };
}

void ChatRowDelegate::paint(
    QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // Clear background and no selection look: only the text is drawn.
    laidOut(index).layout.draw(
        painter, QPointF(option.rect.left() + kPaddingX, option.rect.top() + kPaddingY));
}
