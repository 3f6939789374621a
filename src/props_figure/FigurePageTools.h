#pragma once
// Small builders shared by the figure sheet's pages: numbered edits, up-down
// arrows, labels, and reading the texts the pages keep as numbers.

#include <QRect>
#include <QString>
#include <QWidget>

#include <functional>

class QLabel;
class QRadioButton;
class QLineEdit;
class QSlider;
class QPainter;

namespace ui {
class PropertyPage;
}

namespace figpage {

// An edit numbered id, narrow and right-aligned.
QLineEdit *NumberEdit(QWidget *parent, unsigned id, int width = 56);
// Up and down arrows numbered id; a click calls step with +1 or -1.
QWidget *Arrows(QWidget *parent, unsigned id, std::function<void(int)> step);
// Arrows numbered id that step the whole number in edit within lo to hi.
QWidget *IntegerArrows(QWidget *parent, unsigned id, QLineEdit *edit, int lo, int hi);
// A label, numbered when id is not 0; its access key moves to buddy.
QLabel *Label(QWidget *parent, const char *text, unsigned id = 0, QWidget *buddy = nullptr);
// A horizontal slider numbered id.
QSlider *Slider(QWidget *parent, unsigned id, int lower, int upper, int tick, int page);
// Puts a text into an edit without running its change handlers.
void PutText(QLineEdit *edit, const QString &text);
// The leading decimal number of a text: 0 when it has none, and for a NaN
// or an infinity ("nan", "inf"); a number beyond a ten million either way
// counts as that bound, which every range the pages allow refuses and which
// stays an int when scaled by 100.
double ToNumber(const QString &text);
// The whole number of a text brought within lo to hi: a number past an end
// (an infinity too) gives that end, a text with no number (or a NaN) the
// nearest to 0.
int ClampedInteger(const QString &text, int lo, int hi);
// A drop shadow lies at most half the part's size away either way (in
// percent of the size).
constexpr int kMinShadowOffset = -50, kMaxShadowOffset = 50;
// The shadow offset of a text.
int ShadowOffset(const QString &text);
// The shadow offset typed into an edit, held within the ends for the
// slider. The edit keeps what was typed: a number past an end written back
// as that end under the typing took the next keys into its own ("800"
// became 50), and the page refuses it when it is left.
int TypedShadowOffset(QLineEdit *edit);
// Whether a text holds a number at all (a NaN or an infinity is none).
bool HasNumber(const QString &text);
// Whether a text is where a number starts while it is typed: empty, or a
// sign alone (as the input method gives it too).
bool StartsNumber(const QString &text);
// Whether a text holds a number from lo to hi (never a NaN or an infinity).
bool InRange(const QString &text, double lo, double hi);

// Checks or clears a radio button, also the last checked one of its group
// (an undetermined choice shows none).
void SetRadio(QRadioButton *button, bool checked);
// Brings a page of its sheet to the front (a page that refuses OK shows
// itself with the culprit).
void BringToFront(ui::PropertyPage *page);

// A preview: white inside a grey one-pixel border; draw paints into the
// inner rectangle, clipped to it.
class PreviewFrame : public QWidget
{
public:
    PreviewFrame(unsigned id, std::function<void(QPainter &, const QRect &inner)> draw, QWidget *parent);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::function<void(QPainter &, const QRect &)> m_draw;
};

} // namespace figpage
