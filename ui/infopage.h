#pragma once

#include "klpage.h"

#include <QStringList>

// A page of static text lines: a line starting with "【" becomes a section heading with
// every "【" and "】" removed, an empty line a 2-point blank row 2 below the previous row,
// any other line a paragraph card. Note the argument order: icon before subtitle.
class InfoPage : public KlPage {
    Q_OBJECT
public:
    InfoPage(const QString& title, const QString& icon, const QString& subtitle,
        const QStringList& lines, QWidget* parent = nullptr);

    QStringList lines() const { return m_lines; }

protected:
    void viewDidLoad() override;

private:
    const QStringList m_lines;
};
