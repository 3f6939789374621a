#pragma once
// A push button that shows one of several pictures, chosen by the owner's
// current state, on the style's button face. A picture for the disabled
// button and one for the pressed button of one state may replace it. White
// in a picture is transparent.

#include <QPixmap>
#include <QPushButton>

#include <vector>

class CStateBitmapButton : public QPushButton
{
public:
    explicit CStateBitmapButton(QWidget *parent = nullptr);

    // Appends the bitmap resource resourceId as the next state's picture;
    // false when there is no such picture.
    bool AddStateBitmap(int resourceId);
    bool AddStateBitmap(const QPixmap &picture);
    bool LoadDisabledBitmap(int resourceId);
    bool LoadPressedBitmap(int resourceId);

    int m_nState = 0;
    int m_nPressedState = 0;

    int GetStateCount() const { return int(m_states.size()); }
    // The picture drawn for the button as it is (disabled, or pressed as
    // given); null when the current state has no picture.
    const QPixmap *PictureToDraw(bool pressed) const;

    // The picture of a bitmap resource: resources/bitmaps/<id>.png or .svg,
    // else the command icon <id>; null when there is none.
    static QPixmap LoadBitmapResource(int resourceId);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::vector<QPixmap> m_states;
    QPixmap m_disabled;
    QPixmap m_pressed;
};
