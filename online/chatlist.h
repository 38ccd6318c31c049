#pragma once

#include "chatrow.h"

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QStyledItemDelegate>

#include <memory>

class QAbstractItemView;
class QTextLayout;

// The chat lines of the list, rebuilt whole on every reload.
class ChatListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { HeaderRole = Qt::UserRole + 1, TextRole, OwnRole };

    using QAbstractListModel::QAbstractListModel;

    void setRows(QList<ChatRow> rows);
    const QList<ChatRow>& rows() const { return m_rows; }

    int rowCount(const QModelIndex& parent = {}) const override;
    // DisplayRole: header and text as one line of text; ForegroundRole: the header's colour.
    QVariant data(const QModelIndex& index, int role) const override;

private:
    QList<ChatRow> m_rows;
};

// Draws a row as the header (12 semibold, accent for one's own lines, else muted) followed at
// once by the text (14 regular, ink), wrapped onto as many lines as it needs. A line's layout
// is made once per text and width, then reused by the size query, every paint and the reloads
// that still show the line.
class ChatRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kPaddingX = 16;
    static constexpr int kPaddingY = 10;

    // `view` gives the width rows wrap at; its model's resets drop the kept layouts.
    explicit ChatRowDelegate(QAbstractItemView* view);
    ~ChatRowDelegate() override;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
        const QModelIndex& index) const override;

    // Called before the rows change: the layouts kept so far are looked up by their text from
    // now on, so a reload lays out only the lines it did not show before; layouts the next
    // reload does not use are dropped.
    void forget();

private:
    struct Laid;
    const Laid& laidOut(const QModelIndex& index) const;
    int textWidth() const;

    QPointer<QAbstractItemView> m_view;
    mutable QHash<int, std::shared_ptr<Laid>> m_byRow;
    mutable QHash<QString, std::shared_ptr<Laid>> m_byText; // from before the last reload
};
