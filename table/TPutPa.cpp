/*
 * Redirects the face picture of the base class to an image on a named child.
 */
#include "table/TPutPa.h"

#include "engine/Image.h"
#include "shell/THelper.h"

engine::Image* TPutPa::Face_Image() {
    Pa_Image = THelper::GetChild_Component<engine::Image>(gameObject(), Pa_Image_Name, true);
    return Pa_Image;
}
