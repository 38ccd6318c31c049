#pragma once

#include <QColor>
#include <QFont>
#include <QString>

class QLabel;
class QWidget;

// Sets the colour a label, button or field draws its text in.
void setTextColor(QWidget* widget, const QColor& color);

// Styles an existing label: plain text (a member's nick or message must never turn into
// markup), colour, font and alignment. Every label of the app is made through this.
void styleLabel(QLabel* label, const QString& text, const QColor& color, const QFont& font,
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter);

// A one-line label (like a phone label: left aligned, vertically centred) with colour and
// font. Pass Qt::AlignCenter for centred text.
QLabel* makeLabel(const QString& text, const QColor& color, const QFont& font,
    QWidget* parent = nullptr, Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter);
