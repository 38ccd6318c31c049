/*
 * Stacks an optional picture under a veil as two child widgets and gives both its full bounds,
 * once at construction and again on each resize.
 */
#include "backgroundview.h"

#include "aspectfillimage.h"
#include "gradientveil.h"
#include "viewtag.h"

BackgroundView::BackgroundView(const QString& picture, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("kl-background"));
    setViewTag(this, kBackgroundTag);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    if (!picture.isEmpty())
        m_picture = new AspectFillImage(picture, this);
    // Made after the picture, so it is stacked above it.
    m_veil = new GradientVeil(this);
    layoutSubviews();
}

void BackgroundView::layoutSubviews()
{
    if (m_picture)
        m_picture->setGeometry(rect());
    m_veil->setGeometry(rect());
}

void BackgroundView::resizeEvent(QResizeEvent*) { layoutSubviews(); }
