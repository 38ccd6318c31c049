#pragma once

#include <QWidget>

// The dark vertical veil over the background picture: alpha 0.62 at the top, 0.82 at 55 %
// of the height and 0.92 at the bottom. Ignores input, has no background of its own.
class GradientVeil : public QWidget {
    Q_OBJECT
public:
    explicit GradientVeil(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
