#pragma once

#include <QStringList>

// The static texts of the information pages. An entry starting with "【" is shown as a
// section heading, an empty entry as a small gap; an entry may hold line breaks.
namespace InfoTexts {

QStringList recharge(); // "account.recharge"
QStringList rechargeLevels(); // "account.recharge-lv"
QStringList customize(); // "admin.customize"
QStringList trollStore(); // "admin.trollstore"
QStringList story(); // "social.story"
QStringList terms(); // "account.terms"
QStringList tutorial(); // "social.tutorial"
QStringList contact(); // "social.contact"
QStringList fallback(); // any key without a page of its own

// Build settings shown inside the texts (see app/CMakeLists.txt).
QString trollStoreDownloadUrl();
QString adminName();
QString contactEmail();

}
