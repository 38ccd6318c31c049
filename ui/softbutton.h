#pragma once

#include "klbutton.h"

// The secondary button: Theme::card fill, 1-point Theme::stroke border, radius 14,
// Theme::ink 14 regular title.
class SoftButton : public KlButton {
    Q_OBJECT
public:
    explicit SoftButton(QWidget* parent = nullptr);
};
