/*
 * Decodes one picture of a Photo CD file into a packed DIB and settles which size and colour
 * format to ask for. ChoosePhotoCdOptions turns profile or dialog indexes into the resolution and
 * format numbers that CPCD::Load takes, and Load passes the reader's result through ResultCode to
 * give an IMG_ code.
 */
#include "image/PCD.h"

#include "image/DIB.h"
#include "image/PictureFiles.h"
#include "image/SelPcd.h"
#include "platform/Profile.h"
#include "platform/photocd/PhotoCd.h"

#include <QGuiApplication>

namespace {

// The wait cursor while a picture decodes.
class DecodeCursor
{
public:
    DecodeCursor()
    {
        // The override cursor needs a GUI application; m_set remembers whether one was pushed, so
        // the destructor restores only its own.
        m_set = qobject_cast<QGuiApplication *>(QCoreApplication::instance()) != nullptr;
        if (m_set)
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~DecodeCursor()
    {
        if (m_set)
            QGuiApplication::restoreOverrideCursor();
    }

private:
    bool m_set = false;
};

} // namespace

int CPCD::ResultCode(int readerNumber)
{
    switch (readerNumber) {
    case 0:
        return IMG_OK;
    case 12:
        return IMG_BAD_FORMAT;
    case 3000:
    case 3005:
        return IMG_DAMAGED;
    case 3001:
    case 3002:
    case 3004:
    case 3006:
        return IMG_READ_ERROR;
    case 3003:
        return IMG_NO_MEMORY;
    default:
        return IMG_WRITE_ERROR;
    }
}

int CPCD::Load(MemBlock &bits, const QString &path, int resolution, int format)
{
    using namespace photocd;
    bits.reset();
    PhotoCdImage pack;
    int rc = pack.Open(path);
    if (rc == PCD_OK) {
        DecodeCursor cursor;
        unsigned mask = 0;
        rc = pack.Resolutions(mask);
        // The range test must come before the shift, since shifting a 32-bit value by a negative
        // count or by 32 or more is undefined.
        if (rc == PCD_OK && (resolution < 0 || resolution > 31 || !(mask & (1u << resolution))))
            rc = PCD_NO_RESOLUTION;
        if (rc == PCD_OK)
            rc = pack.SetResolution(resolution);
        if (rc == PCD_OK)
            rc = pack.SetFormat(format);
        QImage picture;
        if (rc == PCD_OK)
            rc = pack.Decode(picture);
        if (rc == PCD_OK) {
            bits = PackedDibFromImage(picture, nullptr);
            if (!bits)
                rc = PCD_NO_MEMORY;
        }
        // Failed steps skip the later ones instead of returning, so an opened pack still gets
        // closed here.
        pack.Close();
    }
    return ResultCode(rc);
}

bool ChoosePhotoCdOptions(int &resolution, int &format, bool silent, Profile &profile, QWidget *parent)
{
    int sizeIndex = profile.GetProfileInt("Config", "PcdImageSize", 1);
    int colourIndex = profile.GetProfileInt("Config", "PcdColor", 0);
    const int never = profile.GetProfileInt("Config", "PcdSelect", 0);
    if (never == 0 && !silent) {
        CSelPcd dlg(parent);
        dlg.m_nSize = sizeIndex;
        dlg.m_nColor = colourIndex;
        if (dlg.DoModal() != 1)
            return false;
        sizeIndex = dlg.m_nSize;
        colourIndex = dlg.m_nColor;
    }
    // Indexes 0 to 3 give resolutions 1 to 4, and an index outside that range falls back to 2, the
    // same as the default index 1.
    resolution = sizeIndex == 0 ? 1 : sizeIndex == 2 ? 3 : sizeIndex == 3 ? 4 : 2;
    format = colourIndex == 1 ? 11 : colourIndex == 2 ? 10 : 13;
    return true;
}
