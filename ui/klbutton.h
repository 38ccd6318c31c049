#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QStaticText>

// A button drawn in code: optional fill, rounded corners, optional border and a centred
// one-line title (cut with "…" when too long). The font is the widget's font. Base of
// AccentButton and SoftButton; screens also use it for their own plain buttons.
class KlButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit KlButton(QWidget* parent = nullptr);
    explicit KlButton(const QString& title, QWidget* parent = nullptr);

    void setTitleColor(const QColor& color);
    QColor titleColor() const { return m_titleColor; }
    void setBackground(const QColor& color); // transparent: no fill
    QColor background() const { return m_background; }
    void setCornerRadius(qreal radius);
    qreal cornerRadius() const { return m_radius; }
    void setBorder(qreal width, const QColor& color); // width 0: no border
    // When on, the title is drawn half transparent while the button is held down.
    void setDimsWhenDown(bool on);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // Fills the rounded shape; AccentButton draws its gradient here instead.
    virtual void paintBackground(QPainter& painter, const QPainterPath& shape);
    QPainterPath shape() const;

private:
    QColor m_titleColor = Qt::white;
    QColor m_background = Qt::transparent;
    QColor m_borderColor = Qt::transparent;
    qreal m_borderWidth = 0;
    qreal m_radius = 0;
    bool m_dimsWhenDown = false;
    // The shaped title for the last text, font and width: shaping colour emoji is costly and
    // buttons repaint on every scroll step and press.
    QStaticText m_shaped;
    QString m_shapedFrom;
    QFont m_shapedFont;
    int m_shapedWidth = -1;
};
