#pragma once

#include <QPixmap>
#include <QString>
#include <QWidget>

// Shows a picture scaled to cover the whole window, keeping its aspect ratio and cropping the
// overflow evenly on both sides; the widget shows the part of it under itself. The picture is
// decoded at the size it is shown at, and views of one size share it, so neither the full-size
// picture nor a copy per screen is kept.
class AspectFillImage : public QWidget {
    Q_OBJECT

public:
    // `source`: a file or resource path of an image.
    explicit AspectFillImage(const QString& source, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_source;
    QPixmap m_scaled; // for the window's current size
    QSize m_scaledFor;
};
