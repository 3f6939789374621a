#pragma once
// The "貼り付けタイプ" page of an image merge frame: how each record's picture
// is laid into the frame (height or width filling it, covering it, or
// stretched to it), previewed on the frame's current picture.

#include "platform/ui/PropertySheet.h"

#include <QSize>

#include <optional>

class CDIB;
class DibPreview;
class IMAGEEFFECT;
class QRadioButton;

class CDibHarituke : public ui::PropertyPage
{
public:
    explicit CDibHarituke(QWidget *parent = nullptr);

    CDIB *m_pImage = nullptr;
    IMAGEEFFECT *m_pRecord = nullptr;
    // The frame's size (0.1 mm), set by the host; without it the page lays
    // nothing out.
    std::optional<QSize> m_frameSize;
    int m_nPasteType = 2;

    bool OnInitDialog() override;
    bool OnKillActive() override;

    // The window the frame takes over the picture, and where the picture is
    // drawn for it (preview pixels).
    QRect Window() const { return m_window; }
    QRect PictureRect() const;

    DibPreview *m_preview;
    QRadioButton *m_types[4];

private:
    void Layout();
    QRect m_imageRect, m_window;
};
