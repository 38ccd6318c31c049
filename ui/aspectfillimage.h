#pragma once

#include <QPixmap>
#include <QWidget>

// Shows a picture scaled to cover the whole widget, keeping its aspect ratio and cropping
// the overflow evenly on both sides.
class AspectFillImage : public QWidget {
    Q_OBJECT
public:
    explicit AspectFillImage(const QPixmap& picture, QWidget* parent = nullptr);

    QPixmap picture() const { return m_picture; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QPixmap m_picture;
    QPixmap m_scaled; // cache for the current size
};
