#pragma once

#include "engine/Component.h"

// A piece of the wall: always a back; shown while it is still in the wall.
class TBankPa : public engine::Component {
public:
    void Show();
    void Hide();
};
