#pragma once
// Photo CD pictures as packed DIBs, and the choice of size and colours asked
// before one is read.

#include "platform/MemBlock.h"

#include <QString>

class Profile;
class QWidget;

class CPCD
{
public:
    // Reads the photo at path in the size (1 192 x 128, 2 384 x 256, 3 768 x
    // 512, 4 1536 x 1024) and format (13 256 colours, 11 full colour, 10
    // grey) given. An image result code; bits receives the packed DIB, and
    // is empty after a failure.
    int Load(MemBlock &bits, const QString &path, int resolution, int format);
    // The image result code for a number of the pack reader.
    static int ResultCode(int readerNumber);
};

// The size and format to read Photo CD pictures in, from the settings
// "PcdImageSize", "PcdColor" and "PcdSelect" of section "Config", asking the
// user unless "PcdSelect" is set or silent is given. False only when the
// user cancelled. The choice is not stored.
bool ChoosePhotoCdOptions(int &resolution, int &format, bool silent, Profile &profile, QWidget *parent = nullptr);
