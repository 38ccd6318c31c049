#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The texts the tool pages show, as plain functions of the answers they got.
namespace ToolsTexts {

// The five facts "设备信息" shows, each read from the system.
struct DeviceFacts {
    QString model;
    QString systemName;
    QString systemVersion;
    QString deviceName;
    QString identifier; // upper-case UUID; empty when the system has none
    int screenWidth = 0;
    int screenHeight = 0;
};

DeviceFacts readDeviceFacts();
// Exactly five lines: 设备, 系统, 名称, 标识 ("-" without one), 屏幕.
QStringList deviceLines(const DeviceFacts& facts);

// The quick latency text: strictly under 300 ms is a good connection.
QString latencyText(qint64 ms);
// The tool box's backend check.
QString integrityText(bool ok, const QString& message);
// The security page's scan paragraph.
QString scanText(bool ok, const QString& message);
// The server diagnosis. `account` is the cached account's name, absent when none is cached.
QString diagnosisText(const QString& base, bool ok, const QString& text, qint64 ms, bool loggedIn,
    const std::optional<QString>& account);
// The latency test's paragraph from the three results in arrival order.
QString probesText(const QStringList& results);

} // namespace ToolsTexts
