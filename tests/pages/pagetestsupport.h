#pragma once

#include <api/api.h>
#include <api/authstore.h>
#include <ui/fonts.h>
#include <ui/klpage.h>
#include <ui/translations.h>

#include "screenshots.h"
#include "signout.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QLabel>
#include <QStandardPaths>
#include <QStringList>

// Shared set-up of the page tests: private settings, the file token store, the app's fonts.
inline void initPageTest()
{
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication::setOrganizationName(QStringLiteral("xingwan-tests"));
    QCoreApplication::setApplicationName(QStringLiteral("xingwan-pages"));
    AuthStore::setCredentialStoreEnabledForTesting(false);
    installAppFonts();
    installQtChineseTexts();
}

// A row as text: a button as [title]; a key-value card as key=value; other rows their label
// texts joined by "|".
inline QString rowText(QWidget* row)
{
    if (auto* button = qobject_cast<QAbstractButton*>(row))
        return u'[' + button->text() + u']';
    if (auto* label = qobject_cast<QLabel*>(row))
        return label->text();
    QStringList texts;
    for (QLabel* label : row->findChildren<QLabel*>())
        texts << label->text();
    return texts.join(texts.size() == 2 ? u'=' : u'|');
}

inline QStringList rowTexts(const KlPage& page)
{
    QStringList texts;
    for (QWidget* row : page.rows())
        texts << rowText(row);
    return texts;
}

// The row whose button has `title`, or nullptr.
inline QAbstractButton* buttonRow(const KlPage& page, const QString& title)
{
    for (QWidget* row : page.rows()) {
        if (auto* button = qobject_cast<QAbstractButton*>(row); button && button->text() == title)
            return button;
    }
    return nullptr;
}
