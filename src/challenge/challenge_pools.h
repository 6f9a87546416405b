// The pools of the wave-defence mode, all of the one TypedPool design:
// normal enemies by kind, bosses by kind, shooters' projectiles by shooter
// kind, gift chests and space stones (key 0). The hit effects and the coin
// burst use the shared VFX pools.
#pragma once

#include "challenge/challenge_types.h"
#include "presentation/typed_pools.h"

namespace cf {

class Enemy;
class Bullet;

class Enemy_ObjectPooling : public TypedPool<Enemy_ObjectPooling, EnemyType, Enemy, false> {};
class Boss_ObjectPooling : public TypedPool<Boss_ObjectPooling, BossId, Enemy, false> {};
class Bullet_ObjectPooling : public TypedPool<Bullet_ObjectPooling, int, Bullet, false> {};
class GiftBox_ObjectPooling : public TypedPool<GiftBox_ObjectPooling, int, GameObject, false> {};
class SpaceStone_ObjectPooling : public TypedPool<SpaceStone_ObjectPooling, int, GameObject, false> {};

}  // namespace cf
