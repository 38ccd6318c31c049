#include "textfieldstyle.h"

#include "focusring.h"
#include "fonts.h"
#include "theme.h"

#include <QLineEdit>

namespace {
QString rgba(const QColor& c)
{
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(c.red())
        .arg(c.green())
        .arg(c.blue())
        .arg(c.alphaF(), 0, 'f', 3);
}
}

void styleTextField(QLineEdit* field, const QString& placeholder, qreal fontSize)
{
    if (!field)
        return;
    // QLineEdit draws its text 2 px inside its content rect, so 1 (border) + 11 (padding)
    // + 2 puts the first character 14 points from the left edge.
    field->setStyleSheet(
        QStringLiteral("QLineEdit { background: %1; color: %2; border: 1px solid %3;"
                       " border-radius: 16px; padding: 0px 11px 0px 11px; }")
            .arg(rgba(QColor::fromRgbF(0, 0, 0, 0.3f)), rgba(Theme::ink()),
                rgba(Theme::strokeSoft())));
    field->setFont(systemFont(fontSize));
    // Screen readers read a field by its name; the placeholder says what goes in.
    field->setAccessibleName(placeholder);
    QPalette palette = field->palette();
    palette.setColor(QPalette::PlaceholderText, Theme::faint());
    field->setPalette(palette);
    field->setPlaceholderText(placeholder);
    field->setFrame(true);
    FocusRing::track(field, 16);
}
