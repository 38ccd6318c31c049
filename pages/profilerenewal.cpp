/*
 * Renews the cached profile once an action's answer is in, whether or not a page can show it.
 */
#include "profilerenewal.h"

void renewCachedProfile() { Api::refreshProfile(Api::detached(), {}); }

Api::Done<void> showThenRenewProfile(QObject* page, Api::Done<void> show)
{
    // The QPointer turns null when the page is destroyed, and show is then skipped.
    return [page = QPointer(page), show = std::move(show)](const Api::Result<void>& result) {
        if (page && show)
            show(result);
        renewCachedProfile();
    };
}
