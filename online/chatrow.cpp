#include "chatrow.h"

#include <api/api.h>

#include <QSet>

using namespace Qt::StringLiterals;

ChatRow ChatRow::fromJson(const QJsonObject& message, const QString& me)
{
    const QString time = Api::string(message, u"time"_s);
    const QString nick = Api::string(message, u"nick"_s);
    const QString acc = Api::string(message, u"acc"_s);
    const QString title = Api::string(message, u"title"_s);
    QString header;
    if (!time.isEmpty())
        header += time + u' ';
    header += nick.isEmpty() ? acc : nick;
    if (!title.isEmpty())
        header += u"「"_s + title + u"」"_s;
    header += u"："_s;
    return { header, Api::string(message, u"text"_s), !me.isEmpty() && me == acc };
}

qsizetype newMessageCount(const QList<QJsonObject>& previous, const QList<QJsonObject>& current)
{
    QSet<QString> known;
    for (const QJsonObject& message : previous)
        known.insert(Api::string(message, u"id"_s));
    qsizetype count = 0;
    for (const QJsonObject& message : current) {
        const QString id = Api::string(message, u"id"_s);
        if (id.isEmpty() || !known.contains(id))
            ++count;
    }
    return count;
}
