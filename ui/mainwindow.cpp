#include "mainwindow.h"

#include "navigationstack.h"

#include <QVBoxLayout>

MainWindow::MainWindow(QWidget* parent)
    : QWidget(parent)
    , m_stack(new NavigationStack(this))
{
    setWindowTitle(QStringLiteral("星湾"));
    setObjectName(QStringLiteral("xingwan-main"));
    // Behind the screens (visible only during a slide): the veil's darkest colour.
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor::fromRgbF(0.01f, 0.015f, 0.025f));
    setPalette(palette);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_stack);
    resize(kDefaultWidth, kDefaultHeight);
}
