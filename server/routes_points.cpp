/*
 * Handles fish, coins and the season: daily sign-in, exchange, season signup and reward. Handlers
 * check first and refuse early, then change balances through the repository's adjust, whose
 * failure is answered as a balance at its cap. They run inside the router's transaction, so a
 * refusal also takes back what was written before it.
 */
#include "input.h"
#include "routes.h"
#include "views.h"

namespace xw {

namespace {

    Reply points(Call& call)
    {
        const auto& me = call.me();
        return Reply::ok({ { "fish", me.fish }, { "coin", me.coin },
            { "signed", me.signinDay == localDay(call.now) }, { "rate", rules::kFishPerCoin },
            { "signinFish", rules::kSigninFish } });
    }

    Reply signin(Call& call)
    {
        const auto& me = call.me();
        const auto today = localDay(call.now);
        if (me.signinDay == today)
            return Reply::refuse(status::kConflict, "今天已经签到过了，明天再来吧");
        const auto role = me.role(call.now);
        // Twice the fish for the "member" and "admin" roles, the plain amount for others.
        const auto gained = rules::kSigninFish * (role == "member" || role == "admin" ? 2 : 1);
        // adjust takes the coin change first, then the fish change. The day is set only after it
        // succeeds, so a refused sign-in does not use up today's.
        if (!call.repo->adjust(me.acc, 0, gained, "signin"))
            return Reply::refuse(status::kConflict, "小鱼干已达上限");
        call.repo->setSigninDay(me.acc, today);
        call.repo->addExp(me.acc, rules::kSigninExp);
        // me still holds the row from before adjust, hence the sum.
        return Reply::ok({ { "gained", gained }, { "fish", me.fish + gained } });
    }

    Reply exchange(Call& call)
    {
        std::string error;
        const auto amount
            = input::integerField(call.body, "amount", "兑换数量", 1, rules::kAmountCap, error);
        if (!amount)
            return Reply::refuse(status::kBadRequest, error);
        // Only whole coins are paid out: at 10 fish to a coin, 30 fish give 3 coins and 35 are
        // refused instead of losing 5.
        if (*amount % rules::kFishPerCoin != 0)
            return Reply::refuse(
                status::kBadRequest, "兑换数量必须是 10 的整数倍（10 小鱼干换 1 猫币）");
        const auto& me = call.me();
        // Checked ahead of adjust so that too few fish gets its own message; what adjust refuses
        // after this is answered as the coin cap.
        if (me.fish < *amount)
            return Reply::refuse(status::kConflict, "小鱼干不足");
        const auto coin = *amount / rules::kFishPerCoin;
        if (!call.repo->adjust(me.acc, coin, -*amount, "exchange"))
            return Reply::refuse(status::kConflict, "猫币余额已达上限，无法兑换");
        return Reply::ok(
            { { "gained", coin }, { "coin", me.coin + coin }, { "fish", me.fish - *amount } });
    }

    // Each bound belongs to the rank above it: 9 points are still 青铜, 10 are 白银, 99 are 钻石 and 100
    // are 王者.
    std::string rankName(std::int64_t points)
    {
        if (points < 10)
            return "青铜";
        if (points < 30)
            return "白银";
        if (points < 60)
            return "黄金";
        if (points < 100)
            return "钻石";
        return "王者";
    }

    Reply season(Call& call)
    {
        const auto s = call.repo->currentSeason();
        if (!s)
            return Reply::refuse(status::kNotFound, "暂时没有赛季");
        // Stays empty for a visitor without a session and for a member who has not signed up.
        std::string rank;
        if (call.signedIn()) {
            if (auto entry = call.repo->seasonEntry(s->id, call.acc))
                rank = rankName(entry->points);
        }
        return Reply::ok({ { "id", s->id }, { "name", s->name }, { "status", s->status },
            { "signups", s->signups }, { "rank", rank }, { "reward", s->rewardCoin } });
    }

    Reply seasonMe(Call& call)
    {
        const auto s = call.repo->currentSeason();
        // No season at all and a season not joined give the same answer, not an error.
        const auto entry = s ? call.repo->seasonEntry(s->id, call.acc) : std::nullopt;
        if (!entry)
            return Reply::ok(
                { { "signed", false }, { "points", 0 }, { "claimed", false }, { "rank", "" } });
        return Reply::ok({ { "signed", true }, { "points", entry->points },
            { "claimed", entry->claimed }, { "rank", rankName(entry->points) } });
    }

    Reply signup(Call& call)
    {
        const auto s = call.repo->currentSeason();
        if (!s)
            return Reply::refuse(status::kNotFound, "暂时没有赛季");
        if (s->ended)
            return Reply::refuse(status::kConflict, "本赛季已结束，不能报名");
        if (call.repo->seasonEntry(s->id, call.acc))
            return Reply::refuse(status::kConflict, "你已经报名了");
        call.repo->insertSeasonEntry(s->id, call.acc);
        // s was read before the insert, so the new entry is added by hand.
        return Reply::ok({ { "signups", s->signups + 1 } });
    }

    Reply claim(Call& call)
    {
        const auto s = call.repo->currentSeason();
        if (!s)
            return Reply::refuse(status::kNotFound, "暂时没有赛季");
        const auto& acc = call.acc;
        const auto entry = call.repo->seasonEntry(s->id, acc);
        if (!entry)
            return Reply::refuse(status::kConflict, "请先报名参赛");
        if (entry->claimed)
            return Reply::refuse(status::kConflict, "奖励已经领取过了");
        // The reward is for a season played: paid once it has ended, to members who won points.
        if (!s->ended)
            return Reply::refuse(status::kConflict, "赛季结束后才能领取奖励");
        if (entry->points <= 0)
            return Reply::refuse(status::kConflict, "本赛季没有积分，没有奖励可领");
        // Marked before paying. If adjust then fails, the refusal undoes the mark with the
        // transaction and the member can claim again later. A reward of 0 skips adjust but still
        // counts as claimed.
        call.repo->setSeasonClaimed(s->id, acc);
        if (s->rewardCoin > 0 && !call.repo->adjust(acc, s->rewardCoin, 0, "season"))
            return Reply::refuse(status::kConflict, "猫币余额已达上限，无法领取");
        return Reply::ok({ { "coin", s->rewardCoin } });
    }

} // namespace

void addPointsRoutes(std::vector<Route>& routes)
{
    routes.push_back({ "GET", "/api/points", Access::Member, Tx::Read, points });
    routes.push_back({ "POST", "/api/points/signin", Access::Member, Tx::Write, signin });
    routes.push_back({ "POST", "/api/points/exchange", Access::Member, Tx::Write, exchange });
    routes.push_back({ "GET", "/api/season", Access::Public, Tx::Read, season });
    routes.push_back({ "GET", "/api/season/me", Access::Member, Tx::Read, seasonMe });
    routes.push_back({ "POST", "/api/season/signup", Access::Member, Tx::Write, signup });
    routes.push_back({ "POST", "/api/season/claim", Access::Member, Tx::Write, claim });
}

} // namespace xw
