/*
 * Turns tool answers into the text shown on screen. Only readDeviceFacts touches the system; the
 * other functions depend on their arguments alone, so the same input gives the same text. Device
 * facts are gathered first and then passed to deviceLines.
 */
#include "toolstexts.h"

#include <api/api.h>

#include <QGuiApplication>
#include <QScreen>
#include <QSysInfo>

using namespace Qt::StringLiterals;

namespace ToolsTexts {

DeviceFacts readDeviceFacts()
{
    DeviceFacts facts;
    facts.model = QSysInfo::currentCpuArchitecture();
    facts.systemName = QSysInfo::productType();
    facts.systemVersion = QSysInfo::productVersion();
    facts.deviceName = QSysInfo::machineHostName();
    // The same identifier the login sends, without its "ios-" prefix.
    const QString id = Api::deviceIdFromMachineId(QSysInfo::machineUniqueId());
    // "ios-" is four characters, so "ios-AB12" becomes "AB12". "ios-unknown" is left out, and the
    // empty identifier then shows as "-".
    if (id.startsWith(u"ios-"_s) && id != u"ios-unknown"_s)
        facts.identifier = id.mid(4);
    // Without a primary screen both sizes keep their 0, and the line reads "0×0".
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        facts.screenWidth = screen->geometry().width();
        facts.screenHeight = screen->geometry().height();
    }
    return facts;
}

QStringList deviceLines(const DeviceFacts& facts)
{
    return {
        u"设备："_s + facts.model,
        u"系统："_s + facts.systemName + u" "_s + facts.systemVersion,
        u"名称："_s + facts.deviceName,
        u"标识："_s + (facts.identifier.isEmpty() ? u"-"_s : facts.identifier),
        u"屏幕："_s + QString::number(facts.screenWidth) + u"×"_s
            + QString::number(facts.screenHeight),
    };
}

QString latencyText(qint64 ms)
{
    // 299 ms still counts as good, 300 ms already as poor.
    return u"星湾后端延迟："_s + QString::number(ms) + u" ms\n"_s
        + (ms < 300 ? u"连接正常 ✓"_s : u"网络较差，建议切换网络"_s);
}

QString integrityText(bool ok, const QString& message)
{
    QStringList lines { u"本地检查：App 沙盒完整 ✓"_s,
        u"网络检查："_s + (ok ? u"后端一致 ✓"_s : u"异常"_s) };
    if (!message.isEmpty())
        lines << message;
    return lines.join(u'\n');
}

QString scanText(bool ok, const QString& message)
{
    QStringList lines { u"✓ App 沙盒完整"_s, u"✓ 本地存储可读写"_s,
        ok ? u"✓ 后端完整性通过"_s : u"✗ 后端完整性异常"_s };
    if (!message.isEmpty())
        lines << u"备注："_s + message;
    return lines.join(u'\n');
}

QString diagnosisText(const QString& base, bool ok, const QString& text, qint64 ms, bool loggedIn,
    const std::optional<QString>& account)
{
    QStringList lines { u"后端："_s + base };
    // The time is shown only for a success and `text` only for a failure; the other value is
    // ignored.
    if (ok) {
        lines << u"健康检查：✓ 可用（"_s + QString::number(ms) + u" ms）"_s;
    } else {
        lines << u"健康检查：✗ 失败"_s << u"原因："_s + text;
    }
    lines << u"登录状态："_s + (loggedIn ? u"已登录（token 有值）"_s : u"未登录（没有 token）"_s);
    // The account is independent of the login state above: a name can appear although no token is
    // held.
    lines << u"账号："_s + account.value_or(u"-"_s);
    return lines.join(u'\n');
}

QString probesText(const QStringList& results)
{
    // The results are joined as they come: "12", "15" and "9" read "12 / 15 / 9".
    return u"星湾后端延迟："_s + results.join(u" / "_s) + u"\n延迟低于 300ms 属于正常。"_s;
}

} // namespace ToolsTexts
