/*
 * Applies text styling to widgets, with colour going through the palette and makeLabel() handing
 * its new label to styleLabel().
 */
#include "labels.h"

#include <QLabel>

void setTextColor(QWidget* widget, const QColor& color)
{
    if (!widget)
        return;
    QPalette palette = widget->palette();
    // Labels read WindowText, line edits Text and buttons ButtonText. Setting all three colour
    // groups keeps the colour the same when the widget is disabled or its window inactive.
    for (auto role : { QPalette::WindowText, QPalette::Text, QPalette::ButtonText }) {
        palette.setColor(QPalette::Active, role, color);
        palette.setColor(QPalette::Inactive, role, color);
        palette.setColor(QPalette::Disabled, role, color);
    }
    widget->setPalette(palette);
}

void styleLabel(QLabel* label, const QString& text, const QColor& color, const QFont& font,
    Qt::Alignment alignment)
{
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setFont(font);
    label->setAlignment(alignment);
    setTextColor(label, color);
}

QLabel* makeLabel(const QString& text, const QColor& color, const QFont& font, QWidget* parent,
    Qt::Alignment alignment)
{
    auto* label = new QLabel(parent);
    styleLabel(label, text, color, font, alignment);
    return label;
}
