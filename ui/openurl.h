#pragma once

class QUrl;

// Opens an http(s) address in the system browser. Anything else (file:, custom schemes,
// relative or invalid addresses) is refused. Returns whether the browser was asked.
bool openExternalUrl(const QUrl& url);
