/*
 * Shows two link rows; a tap parses that edition's address and hands it to openExternalUrl().
 */
#include "downloadpage.h"

#include <ui/openurl.h>

#include <QUrl>

using namespace Qt::StringLiterals;

// QStringLiteral needs a literal at compile time, so both macros must expand to quoted strings.
QString DownloadPage::ipaAddress() { return QStringLiteral(KL_IPA_URL); }
QString DownloadPage::windowsAddress() { return QStringLiteral(KL_WINDOWS_URL); }

void DownloadPage::viewDidLoad()
{
    CommunityPage::viewDidLoad();
    linkRow(
        u"iOS 原生版 IPA"_s, u"GitHub Pages 直链，Sideloadly 签名安装"_s, &DownloadPage::openIPA);
    linkRow(u"Windows 原生版"_s, u"星湾 2026.11.12 安装包"_s, &DownloadPage::openWindows);
    paragraph(
        u"iOS 18.6.2 不支持 TrollStore，需要用 Sideloadly / AltStore 用 Apple ID 自签（7 天有效）。"_s);
}

// An address that does not parse (or is not http/https) opens nothing.
void DownloadPage::openIPA() { openExternalUrl(QUrl(ipaAddress(), QUrl::StrictMode)); }
// StrictMode turns a malformed address into an invalid QUrl, where the default tolerant mode would
// try to repair it.
void DownloadPage::openWindows() { openExternalUrl(QUrl(windowsAddress(), QUrl::StrictMode)); }
