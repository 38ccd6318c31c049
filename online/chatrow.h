#pragma once

#include <api/records.h>

#include <QList>
#include <QString>

// One chat line as the list shows it: a header ("time name「title」：") and the text.
struct ChatRow {
    QString header;
    QString text;
    // Sent by the member using this client: the header is drawn in the accent colour.
    bool own = false;

    // `me` is the current account name; an empty name owns nothing.
    static ChatRow from(const Api::ChatMessage& message, const QString& me);
};

// Messages of `current` that `previous` did not hold, by id compared as text; a message
// without an id always counts.
qsizetype newMessageCount(
    const QList<Api::ChatMessage>& previous, const QList<Api::ChatMessage>& current);
