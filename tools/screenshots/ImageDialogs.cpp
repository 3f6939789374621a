// The dialogs of picture files: the Photo CD choice.
#include "Screenshots.h"

#include "image/SelPcd.h"

namespace {

void ShootImageDialogs(screenshots::Shooter &shoot)
{
    CSelPcd pcd;
    pcd.OnInitDialog();
    shoot.Save("photo-cd-options", &pcd);
}

const screenshots::Registrar reg{"image", &ShootImageDialogs};

} // namespace
