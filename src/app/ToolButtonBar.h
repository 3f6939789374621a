#pragma once
// The tool bars of the main window. Each bar is a panel of controls placed by
// a table of positions (a button per command, separators, and on the format
// bars combo boxes and colour buttons) and shrunk to fit them with equal
// margins on every side. Buttons draw one of five pictures: normal, hot,
// pressed, checked and disabled. The main frame and the views ask and set a
// button's check and enable state by its command id; the idle pass mirrors
// each button's window state into its picture.

#include <QAbstractButton>
#include <QImage>
#include <QPixmap>
#include <QToolBar>

#include <array>
#include <cstdint>
#include <vector>

class QLabel;

namespace ui {
class MainFrame;
}

// One row of a position table: -1 keeps what the control had.
struct BARITEMPOS {
    unsigned id;
    int x, y, width, height;
};

// The five state pictures of a button and their mask.
struct BARBUTTONBITMAPS {
    unsigned id;
    std::array<unsigned, 5> bitmaps;
    unsigned mask;
};

// The five pictures of a button, from its bitmaps where we have drawn them,
// else from the command's icon, else from the first letters of its tip. Each
// is drawn when it is first shown: drawing all five of every button took a
// tenth of the start, and most buttons never show most of their states.
class ButtonImages
{
public:
    ButtonImages() = default;
    ButtonImages(unsigned commandId, const std::array<unsigned, 5> &bitmaps, QSize size);
    // The picture of a state (CToolButton::State); null for no pictures.
    const QPixmap &Get(int state);
    QSize Size() const { return m_size; }

private:
    unsigned m_commandId = 0;
    std::array<unsigned, 5> m_bitmaps{};
    QSize m_size;
    QImage m_picture; // the command's picture, which the states are drawn around
    std::array<QPixmap, 5> m_images;
    std::array<bool, 5> m_drawn{};
};

class CToolButton : public QAbstractButton
{
public:
    enum State { Normal = 0, Hot = 1, Pressed = 2, Checked = 3, Disabled = 4 };

    explicit CToolButton(QWidget *parent = nullptr);

    // What the next drawing shows: a checked button stays checked; else
    // disabled, else hot or pressed while the pointer is over it (pressed
    // only while held down inside it, normal when dragged off).
    static int NextState(int state, bool enabled, bool hover, bool captured, bool selected);

    void SetImages(ButtonImages images) { m_images = std::move(images); }
    void UpdateState();

    ButtonImages m_images;
    bool m_bHover = false;
    int m_nState = Normal;

    QSize sizeHint() const override { return size(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    // The swatch of a colour button, drawn over the picture.
    virtual void DrawExtra(QPainter &) {}

private:
    bool m_bCaptured = false;
};

class CColorToolButton : public CToolButton
{
public:
    using CToolButton::CToolButton;
    QRect m_rcColor;             // in button coordinates; empty until set
    uint32_t m_crColor = 0;      // COLORREF; 0xFFFFFFFF: no single colour
    void SetColor(uint32_t color);

protected:
    void DrawExtra(QPainter &painter) override;
};

class CToolButtonBar : public QToolBar
{
public:
    CToolButtonBar(ui::MainFrame *frame, unsigned templateId, const QString &title);
    ~CToolButtonBar() override;

    // Builds the controls and fits the bar (the dialog's initialisation).
    bool Create(unsigned controlId);

    bool HasButton(unsigned id) const;
    // In screen coordinates; empty and false without such a button.
    bool GetButtonRect(unsigned id, QRect &rect) const;
    bool IsButtonChecked(unsigned id) const;
    void SetButtonCheck(unsigned id, bool on);
    bool IsButtonEnabled(unsigned id) const;
    void EnableButton(unsigned id, bool on);

    // Idle time: the command states of every control, then each button's
    // picture follows its window's enabled state.
    void OnUpdateCmdUI();

    unsigned TemplateId() const { return m_nTemplate; }
    QWidget *Panel() const { return m_panel; }
    QWidget *Control(unsigned id) const;
    CToolButton *Button(unsigned id) const;
    const std::vector<CToolButton *> &Buttons() const { return m_buttons; }

protected:
    virtual void CreateButtons() {}
    // Whether the bar's own state lets a control be used, whatever its
    // command's handler says (a button that would change nothing shown).
    virtual bool ControlUsable(unsigned) const { return true; }
    // Places the controls, fits the bar, and makes a button of every image
    // row with pictures of imageSize.
    void BuildButtons(const std::vector<BARITEMPOS> &positions, const std::vector<BARBUTTONBITMAPS> &images,
                      QSize imageSize);
    // The same with a picture size per button (the zoom bar).
    void BuildButtons(const std::vector<BARITEMPOS> &positions, const std::vector<BARBUTTONBITMAPS> &images,
                      const std::vector<QSize> &imageSizes);
    // Swaps a button's pictures for another set (the two-set buttons).
    void SetButtonImages(unsigned id, const std::array<unsigned, 5> &bitmaps);
    // A control of the bar's template, made on first use: a button for a
    // command, a line for a separator.
    QWidget *TemplateControl(unsigned id);
    bool Vertical() const { return m_bVertical; }
    void SetVertical(bool on) { m_bVertical = on; }

    ui::MainFrame *m_pFrame;

private:
    unsigned m_nTemplate;
    QWidget *m_panel;
    std::vector<CToolButton *> m_buttons;
    bool m_bVertical = false;
};
