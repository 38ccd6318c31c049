/*
 * Applies the whole look once, in the constructor, and adds no painting of its own.
 */
#include "softbutton.h"

#include "fonts.h"
#include "theme.h"

SoftButton::SoftButton(QWidget* parent)
    : KlButton(parent)
{
    setTitleColor(Theme::ink());
    setFont(systemFont(14));
    setBackground(Theme::card());
    setCornerRadius(14);
    setBorder(1, Theme::stroke());
}
