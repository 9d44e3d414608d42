/*
 * Hands its object to a delayed Destroy once, in Start, so delayTime must be set before that.
 */
#include "shell/TDelayDestroy.h"

#include "engine/GameObject.h"

void TDelayDestroy::Start() {
    engine::GameObject::Destroy(gameObject(), delayTime);
}
