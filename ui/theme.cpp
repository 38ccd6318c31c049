/*
 * Holds the palette as lazily built constants and manages the shared backdrop placed behind a
 * view's children. installBackground() adds a container sized to the view's bounds at that moment;
 * nothing here follows later resizes, so layoutBackground() has to be called after the view
 * changes size. It finds containers by type and tag among the direct children, so no pointer to
 * them is kept.
 */
#include "theme.h"

#include "backgroundview.h"
#include "viewtag.h"

#include <QImageReader>
#include <QWidget>

namespace Theme {
// Function-local statics: made on first use, once, safely under concurrent first use.
#define KL_COLOUR(name, r, g, b, a)                                                                \
    const QColor& name()                                                                           \
    {                                                                                              \
        static const QColor colour = QColor::fromRgbF(r, g, b, a);                                 \
        return colour;                                                                             \
    }

// Components are fractions from 0 to 1: card is white at 8.5% opacity, so what lies behind shows
// through.
KL_COLOUR(card, 1.f, 1.f, 1.f, 0.085f)
KL_COLOUR(innerCard, 1.f, 1.f, 1.f, 0.10f)
KL_COLOUR(stroke, 1.f, 1.f, 1.f, 0.16f)
KL_COLOUR(strokeSoft, 1.f, 1.f, 1.f, 0.10f)
KL_COLOUR(ink, 1.f, 1.f, 1.f, 0.96f)
KL_COLOUR(muted, 0.72f, 0.72f, 0.72f, 1.f)
KL_COLOUR(faint, 0.48f, 0.48f, 0.48f, 1.f)
KL_COLOUR(accent, 0.18f, 0.35f, 0.80f, 1.f)
KL_COLOUR(accentLight, 0.44f, 0.61f, 0.96f, 1.f)
KL_COLOUR(badgeBg, 0.20f, 0.34f, 0.72f, 0.75f)
KL_COLOUR(good, 0.37f, 0.88f, 0.54f, 1.f)
KL_COLOUR(warn, 0.88f, 0.71f, 0.37f, 1.f)
KL_COLOUR(error, 0.91f, 0.49f, 0.49f, 1.f)
#undef KL_COLOUR

QWidget* installBackground(QWidget* view)
{
    if (!view)
        return nullptr;
    // Only the header is read here; the picture is decoded when first painted.
    static const QString picture = [] {
        // The first readable path wins, and the static keeps that choice for the rest of the
        // process.
        for (const QString& path : { QStringLiteral(":/bg_home"), QStringLiteral(":/bg_home.jpg") })
            if (QImageReader(path).canRead())
                return path;
        return QString();
    }();
    auto* container = new BackgroundView(picture, view);
    container->setGeometry(view->rect());
    // Runs after setGeometry() so that it works with the new size.
    container->layoutSubviews();
    container->lower(); // behind every existing child
    // A child added to an already visible parent stays hidden until shown explicitly.
    container->show();
    return container;
}

void layoutBackground(QWidget* view)
{
    if (!view)
        return;
    // No early exit: with two containers installed, both are resized.
    for (QObject* child : view->children()) {
        auto* container = qobject_cast<BackgroundView*>(child);
        if (container && viewTag(container) == kBackgroundTag) {
            container->setGeometry(view->rect());
            container->layoutSubviews();
        }
    }
}
}
