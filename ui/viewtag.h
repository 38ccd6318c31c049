#pragma once

class QWidget;

// Integer tags on widgets, kept as a dynamic property (no global registry).
// 0 means "no tag".
inline constexpr int kBackgroundTag = 90901;
inline constexpr int kChooserTag = 88001;

void setViewTag(QWidget* view, int tag);
int viewTag(const QWidget* view);
// `root` itself or its first descendant (depth first, in child order) with the tag.
QWidget* viewWithTag(QWidget* root, int tag);
