#pragma once

#include "table/TSeaPa.h"

// The piece just discarded, shown in front of its player on its child "Pa_Image".
class TPutPa : public TSeaPa {
public:
    static constexpr const char* Pa_Image_Name = "Pa_Image";
    engine::Image* Pa_Image = nullptr;

protected:
    engine::Image* Face_Image() override;
};
