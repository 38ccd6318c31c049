#include "profilerenewal.h"

#include <QPointer>

void renewCachedProfile() { Api::refreshProfile(Api::detached(), {}); }

Api::FlagCompletion showThenRenewProfile(QObject* page, Api::FlagCompletion show)
{
    return [page = QPointer(page), show = std::move(show)](bool ok, std::optional<QString> error) {
        if (page && show)
            show(ok, error);
        renewCachedProfile();
    };
}

Api::Completion showThenRenewProfileOnSuccess(QObject* page, Api::Completion show)
{
    return [page = QPointer(page), show = std::move(show)](
               std::optional<QJsonObject> result, std::optional<QString> error) {
        const bool succeeded = !error;
        if (page && show)
            show(std::move(result), std::move(error));
        if (succeeded)
            renewCachedProfile();
    };
}
