#pragma once

#include "engine/Component.h"

namespace engine {

// Marks the object that hears the scene's sounds; effects are played through
// the sound player (AudioSource) on the listener's object.
class AudioListener : public Component {};

} // namespace engine
