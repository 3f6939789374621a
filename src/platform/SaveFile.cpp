#include "platform/SaveFile.h"

#include "platform/FileErrors.h"

#include <QSaveFile>

bool CommitSaveFile(QSaveFile &file, QString *error)
{
    if (!file.flush() || file.error() != QFileDevice::NoError) {
        // Described before the cancel, which puts its own error kind in the
        // place of the device's.
        if (error)
            *error = fileerrors::describe(file);
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        if (error)
            *error = fileerrors::describe(file);
        return false;
    }
    return true;
}
