/*
 * Turns a fetched chat message into the header, text and ownership the list draws, and counts the
 * messages a newer fetch adds.
 */
#include "chatrow.h"

#include <QSet>

using namespace Qt::StringLiterals;

ChatRow ChatRow::from(const Api::ChatMessage& message, const QString& me)
{
    // "12:30", "Ann" and "Cat" give "12:30 Ann「Cat」："; an empty time or title drops out with its
    // space or brackets.
    QString header;
    if (!message.time.isEmpty())
        header += message.time + u' ';
    header += message.displayName();
    if (!message.title.isEmpty())
        header += u"「"_s + message.title + u"」"_s;
    header += u"："_s;
    return { header, message.text, !me.isEmpty() && me == message.acc };
}

qsizetype newMessageCount(
    const QList<Api::ChatMessage>& previous, const QList<Api::ChatMessage>& current)
{
    QSet<QString> known;
    for (const Api::ChatMessage& message : previous)
        known.insert(message.id);
    qsizetype count = 0;
    for (const Api::ChatMessage& message : current) {
        if (message.id.isEmpty() || !known.contains(message.id))
            ++count;
    }
    return count;
}
