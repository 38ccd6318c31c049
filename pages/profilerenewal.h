#pragma once

#include <api/api.h>

#include <QPointer>

class QObject;

// After a purchase, a sign-in, an exchange or a redemption the cached profile (coins, fish)
// is renewed for the other screens, also when the page that asked has been closed meanwhile.
// The calls these wrap are made with Api::detached() as the receiver, so their answer always
// arrives; what the page shows is bound to the page here, once.
void renewCachedProfile();

// `show` runs while `page` is open; then the profile is renewed, whatever the answer.
Api::Done<void> showThenRenewProfile(QObject* page, Api::Done<void> show);

// `show` runs while `page` is open; then the profile is renewed when the call succeeded.
template <class T> Api::Done<T> showThenRenewProfileOnSuccess(QObject* page, Api::Done<T> show)
{
    return [page = QPointer(page), show = std::move(show)](const Api::Result<T>& result) {
        if (page && show)
            show(result);
        if (result)
            renewCachedProfile();
    };
}
