#pragma once

#include <QString>
#include <QWidget>

// The container Theme::installBackground puts behind a screen: the picture (cropped to
// fill, keeping its aspect ratio) under a GradientVeil. Its children follow its size.
class BackgroundView : public QWidget {
    Q_OBJECT
public:
    // `picture`: the image's path; empty for the veil alone.
    explicit BackgroundView(const QString& picture, QWidget* parent = nullptr);

    bool hasPicture() const { return m_picture != nullptr; }
    // Gives the picture and the veil the container's bounds.
    void layoutSubviews();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* m_picture = nullptr;
    QWidget* m_veil;
};
