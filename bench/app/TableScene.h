#pragma once

#include "engine/GameObject.h"

// A scene of the size of a table in play, made of the real art: the desk,
// four seat panels with avatar, name and chips, four hands (16 pieces each),
// the four seas of discards (20 each), the melds, the wall, the timer bar,
// the claim menu, a few flying chips and the round's texts: about 300
// objects. Built under `canvas`; returns the number of objects made.
int BuildTableScene(engine::GameObject& canvas);
