/*
 * Stores integer tags on widgets and searches a widget tree for them.
 */
#include "viewtag.h"

#include <QVariant>
#include <QWidget>

namespace {
constexpr char kTagProperty[] = "klViewTag";
}

void setViewTag(QWidget* view, int tag)
{
    if (view)
        view->setProperty(kTagProperty, tag);
}

// An unset property converts to 0, so untagged and null widgets read alike.
int viewTag(const QWidget* view) { return view ? view->property(kTagProperty).toInt() : 0; }

// Searching for tag 0 returns the first untagged widget, often `root` itself.
QWidget* viewWithTag(QWidget* root, int tag)
{
    if (!root)
        return nullptr;
    if (viewTag(root) == tag)
        return root;
    for (QObject* child : root->children()) {
        if (auto* widget = qobject_cast<QWidget*>(child)) {
            if (QWidget* found = viewWithTag(widget, tag))
                return found;
        }
    }
    return nullptr;
}
