// Taking a dying soldier out of the crowd list (Player::baseSoldiers).
//
// A death takes its soldier off the list, drops the entries whose soldier is
// gone and, if the list is no longer in local-x order, sorts it. A trap can
// take a hundred soldiers in one physics step, and each of those deaths read
// the whole crowd again. So a pass that finds the list in order, every
// soldier on it a child of the crowd's container and no x a NaN, leaves a
// proof: the list as it left it, the container's childMoves() and its number
// of children. At the next death, if the list is byte for byte that one, the
// container has seen no move and no newcomer, and it lost no child but the
// dying one, then no soldier on the list moved and none was freed (a freed
// soldier leaves its parent first): the rest is still in order and nothing
// else would be dropped, so taking the dying one out is the whole answer.
// (A NaN defeats the order check only while it stands between two others,
// so a list with one is never proven.)
#pragma once

namespace cf {

class Player;
class SoldierBase;

void RemoveFromCrowd(Player& p, SoldierBase& s);

}  // namespace cf
