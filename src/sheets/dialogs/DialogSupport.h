#pragma once
// What the paper dialogs share: text at the edge between the model's code
// page 932 and the widgets, controls named by their numbers, the up-down
// buttons beside number edits, and the picture frame the sheets are drawn in.

#include <QDialog>
#include <QFrame>
#include <QString>
#include <QWidget>

#include <functional>
#include <string>

class FORMDATA;
class QAbstractButton;
class QHBoxLayout;
class QPushButton;
class QLineEdit;
class QPainter;
class QToolButton;

namespace sheetdlg {

QString q(const std::string &cp932);
// Text from a widget as code page 932; characters it cannot hold become "?".
std::string b(const QString &text);
// A printf-style format of the C locale as a widget text.
QString fmt(const char *format, ...) __attribute__((format(printf, 1, 2)));
// The same as code page 932 bytes (the format and its arguments are).
std::string fmtBytes(const char *format, ...) __attribute__((format(printf, 1, 2)));

// The index the "<<", "<", ">" and ">>" buttons go to (which 0 to 3) from
// current among count entries.
int steppedIndex(int current, int count, int which);

// Gives a control its number as object name ("id1326"), so tests find it.
template <typename W> W *named(W *widget, int id)
{
    widget->setObjectName(QStringLiteral("id%1").arg(id));
    return widget;
}

// A field's number as the program reads every number field
// (ReadNumber), 0 when the field holds none: for the spin arrows and the
// previews. Checks that refuse a field use ReadNumber itself.
double fieldNumber(const QString &text);
int fieldInteger(const QString &text);

// The wait cursor while it lives.
class WaitCursor
{
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;
};

} // namespace sheetdlg

// The shape the paper dialogs share: DoModal answers IDOK or IDCANCEL;
// OnInitDialog runs once when the dialog is first shown; the OK and Cancel
// buttons (and Enter, Escape and closing the window) go through OnOK and
// OnCancel, which end the dialog with EndDialog. Tests show a dialog offscreen
// and call these members directly.
class SheetDialog : public QDialog
{
public:
    explicit SheetDialog(QWidget *parent = nullptr);
    int DoModal();
    void EndDialog(int result);
    virtual void OnInitDialog() {}
    virtual void OnOK() { EndDialog(1); }
    virtual void OnCancel() { EndDialog(2); }
    // The result EndDialog was given (0 while the dialog runs).
    int Result() const { return m_result; }

    // While one lives, DoModal shows the dialog without a modal loop and
    // hands it to the responder, which drives it as a person would (tests of
    // dialogs that open further dialogs); a dialog the responder did not end
    // is cancelled.
    class ModalResponder
    {
    public:
        explicit ModalResponder(std::function<void(SheetDialog &)> respond);
        ~ModalResponder();
        ModalResponder(const ModalResponder &) = delete;
        ModalResponder &operator=(const ModalResponder &) = delete;
        int shown = 0;

    private:
        friend class SheetDialog;
        std::function<void(SheetDialog &)> m_respond;
        ModalResponder *m_previous;
    };

    void accept() override { OnOK(); }
    void reject() override { OnCancel(); }

protected:
    void showEvent(QShowEvent *event) override;
    // A push button with its number and caption; 1 is the default button.
    QPushButton *makeButton(int id, const QString &caption);
    // The "<<", "<", ">" and ">>" buttons added to row; each calls step with
    // its place (0 to 3, as steppedIndex takes it).
    void addStepButtons(QHBoxLayout *row, const std::function<void(int which)> &step);

private:
    bool m_initialised = false;
    int m_result = 0;
};

// A sheet picture in a frame: the frame's rectangle shrunk by fillInset is
// filled white (and outlined when asked), shrunk by drawInset more it
// receives the sheet, upright or turned a quarter.
void PaintSheetPicture(QPainter &painter, const QRect &frame, const FORMDATA *sheet, int fillInset, int drawInset,
                       bool outline, bool upright = true, bool anticlockwise = false, int selected = -1);

// An up-down control: two arrow buttons that report one step up (+1) or
// down (-1) per click, with a range and a position the owner keeps.
class SpinButton : public QWidget
{
public:
    explicit SpinButton(QWidget *parent = nullptr);
    void setRange(int lo, int hi);
    void setPos(int pos) { m_pos = pos; }
    int pos() const { return m_pos; }
    int lower() const { return m_lo; }
    int upper() const { return m_hi; }
    // Called with the step of each click.
    std::function<void(int step)> onStep;
    // A click as the arrows give it (tests press it directly).
    void step(int delta);

private:
    int m_lo = 0, m_hi = 100, m_pos = 0;
};

// The frame a dialog draws its sheet picture in, with the mouse reported to
// the dialog in the frame's own pixels.
class PictureFrame : public QFrame
{
public:
    explicit PictureFrame(QWidget *parent = nullptr);
    std::function<void(QPainter &painter, const QRect &rect)> onPaint;
    std::function<void(const QPoint &)> onPress, onMove, onRelease;
    std::function<bool(const QPoint &)> wantsCross; // cross cursor over handles

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
};
