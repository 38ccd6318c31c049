/*
 * Turns a fixed list of strings into page rows once, when the view loads, choosing the kind of row
 * line by line.
 */
#include "infopage.h"

InfoPage::InfoPage(const QString& title, const QString& icon, const QString& subtitle,
    const QStringList& lines, QWidget* parent)
    : KlPage(title, subtitle, icon, parent)
    , m_lines(lines)
{
}

void InfoPage::viewDidLoad()
{
    KlPage::viewDidLoad();
    for (const QString& line : m_lines) {
        if (line.startsWith(QStringLiteral("【"))) {
            QString heading = line;
            heading.remove(QStringLiteral("【"));
            heading.remove(QStringLiteral("】"));
            section(heading);
        } else if (!line.isEmpty()) {
            paragraph(line);
        } else {
            auto* blank = new QWidget;
            blank->setFixedHeight(2);
            // Below another row a blank line takes 4 points, the gap of 2 plus its own height.
            add(blank, 2);
        }
    }
}
