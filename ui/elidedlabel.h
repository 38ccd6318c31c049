#pragma once

#include <QLabel>
#include <QStaticText>

// A plain-text label that never widens its row: it wraps to at most maxLines() lines
// (0: any number) and ends the last visible line with "…" when the text does not fit.
// With maxLines 1 (the default) it is a one-line label cut at the end.
class ElidedLabel : public QLabel {
    Q_OBJECT
public:
    explicit ElidedLabel(const QString& text = {}, QWidget* parent = nullptr);

    void setMaxLines(int lines);
    int maxLines() const { return m_maxLines; }
    // Whether the last drawn layout had to cut the text.
    bool isElided() const { return m_elided; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QStringList visibleLines(int width, bool* elided) const;
    // visibleLines() for the current text and font, remembered per width.
    const QStringList& cachedLines(int width, bool* elided) const;

    int m_maxLines = 1;
    bool m_elided = false;
    // Layouts ask for the same height many times per pass and every repaint needs the
    // lines again; shaping (colour emoji above all) is the expensive part.
    mutable int m_cachedWidth = -1;
    mutable QString m_cachedText;
    mutable QFont m_cachedFont;
    mutable QStringList m_cachedLines;
    mutable bool m_cachedElided = false;
    mutable QList<QStaticText> m_shaped; // m_cachedLines shaped for painting; empty when stale
};
