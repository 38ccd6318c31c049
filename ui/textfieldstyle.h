#pragma once

#include <QString>

class QLineEdit;

// The dark rounded text field of the forms: black at alpha 0.3, Theme::ink text at
// `fontSize` regular, radius 16, 1-point Theme::strokeSoft border, placeholder in
// Theme::faint and the text starting 14 points from the left edge.
void styleTextField(QLineEdit* field, const QString& placeholder, qreal fontSize);
