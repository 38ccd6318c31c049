#pragma once

#include "klbutton.h"

// The main-action button: a diagonal gradient from Theme::accentLight (top left) to
// Theme::accent (bottom right) over its whole current size, radius 14, white 16 bold title.
// The caller sets the title, the height and the action.
class AccentButton : public KlButton {
    Q_OBJECT
public:
    explicit AccentButton(QWidget* parent = nullptr);

protected:
    void paintBackground(QPainter& painter, const QPainterPath& shape) override;
};
