#pragma once
// The repeated stamp: a placing tool in part form. It carries a picture (an
// image part) and the points the user has clicked, shows the picture as a
// stamp centred on each point, and when the placement is committed its copy
// is a group of independent image parts, one per point. It is never stored.

#include "parts/LbParts.h"

class CLbImageParts;

class CBanraiStampParts : public CLbParts
{
    VESK_DECLARE_SERIAL(CBanraiStampParts)
public:
    CBanraiStampParts();
    ~CBanraiStampParts() override;
    CBanraiStampParts(const CBanraiStampParts &) = delete;
    CBanraiStampParts &operator=(const CBanraiStampParts &) = delete;

    void Scale(CLbEventDefine *host, double sx, double sy, CPointD centre) override;
    void Invalidate(CLbEventDefine *host, int erase) override;
    void Draw(Dc *dc, DRAWOPTIONS *options) override;
    void DrawTrackPolyline(Dc *, const CPointD *) override {}
    void DrawFeedbackAt(Dc *dc, CPointD *point) override;
    int GetOutlinePolygon(CPointD out[4], double margin) override;
    // A new group of image parts, one per point (the argument is not used).
    CLbParts *Clone(int extra = 0) override;
    void ResetShapePoints() override;

    // The stamp takes the source part and releases it when it goes (the
    // part releases its share of the picture; holders sharing it keep theirs).
    void SetSource(CLbImageParts *source);
    CLbImageParts *GetSource() const { return m_pSource; }
    // The rectangle of the stamp centred on p (half the picture's pixel
    // size, in layout units).
    IntRect StampRect(CPointD p) const;

private:
    IntSize PictureSize() const;

    CLbImageParts *m_pSource = nullptr;
};
