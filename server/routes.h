// The service's endpoints, one group per file.
#pragma once

#include "router.h"

#include <vector>

namespace xw {

void addAccountRoutes(std::vector<Route>& routes); // login, me
void addChatRoutes(std::vector<Route>& routes); // chat
void addSocialRoutes(std::vector<Route>& routes); // board, online, friends, messages, rank
void addShopRoutes(std::vector<Route>& routes); // shop, redeem
void addPointsRoutes(std::vector<Route>& routes); // points, season
void addRoomRoutes(std::vector<Route>& routes); // rooms
void addSystemRoutes(std::vector<Route>& routes); // health, integrity, admin log

std::vector<Route> allRoutes();

} // namespace xw
