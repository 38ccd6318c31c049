/*
 * Holds the window's background and its navigation stack and places both again on each resize.
 * Geometry is read from the settings during construction and written back on close.
 */
#include "mainwindow.h"

#include "accessibility.h"
#include "navigationstack.h"
#include "theme.h"

#include <QSettings>

namespace {
const QString geometryKey = QStringLiteral("window/geometry");
}

MainWindow::MainWindow(QWidget* parent)
    : QWidget(parent)
    , m_background(Theme::installBackground(this))
    , m_stack(new NavigationStack(this))
{
    setWindowTitle(QStringLiteral("星湾"));
    setObjectName(QStringLiteral("xingwan-main"));
    // Behind everything, should the picture be missing: the veil's darkest colour.
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor::fromRgbF(0.01f, 0.015f, 0.025f));
    setPalette(palette);
    setMinimumSize(kMinimumWidth, kMinimumHeight);
    resize(kDefaultWidth, kDefaultHeight);
    // Qt keeps the restored frame on a screen that is there now.
    const QByteArray saved = QSettings().value(geometryKey).toByteArray();
    // With nothing saved, as on a first run, the default size set above stays.
    if (!saved.isEmpty())
        restoreGeometry(saved);
    // Needed here because the resize event for a window not yet shown may arrive only when it is
    // shown.
    layoutColumn();
    Accessibility::followScreenTitles(this, m_stack);
}

void MainWindow::layoutColumn()
{
    Theme::layoutBackground(this);
    // A window 1000 wide gives a column of 390 starting at x 305; one 350 wide is filled from x 0.
    const int columnWidth = std::min(width(), m_maximumColumnWidth);
    m_stack->setGeometry((width() - columnWidth) / 2, 0, columnWidth, height());
}

void MainWindow::setMaximumColumnWidth(int width)
{
    // The limit never drops below the default, so asking for 300 gives 390.
    m_maximumColumnWidth = std::max(width, int(kDefaultWidth));
    layoutColumn();
}

void MainWindow::resizeEvent(QResizeEvent*) { layoutColumn(); }

void MainWindow::closeEvent(QCloseEvent* event)
{
    QSettings().setValue(geometryKey, saveGeometry());
    QWidget::closeEvent(event);
}
