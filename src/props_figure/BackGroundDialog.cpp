/*
 * Runs the one-page background editor directly on the CLbBackGround its opener supplies.
 * OnInitDialog loads the controls from the fill record; each later choice writes the record first,
 * then refreshes the preset cells, the embedded gradient editor or the preview from it. The record
 * is therefore the shared state, and m_nKind adds just the one thing it cannot express, having no
 * background. The opener must set m_pBackGround before the dialog runs, and OnOK makes the last
 * checks before closing with IDOK.
 */
#include "props_figure/BackGroundDialog.h"

#include "view/VeskView.h"

#include "document/ViewFileDialog.h"
#include "foundation/widgets/AttributeComboBox.h"
#include "foundation/widgets/ColorButton.h"
#include "parts/LbBackGround.h"
#include "platform/Messages.h"
#include "props_figure/BgGradient.h"
#include "props_figure/GradColorDlg.h"
#include "props_figure/GradDetailDlg.h"
#include "props_figure/GradPresetGrid.h"
#include "props_figure/GradientTables.h"
#include "props_figure/PageControls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>

// Only builds and places the controls. Those of different kinds overlap on purpose, and
// UpdateVisibility decides which of them show. m_pBackGround is still null here, so it is used in
// the handlers alone.
CBackGroundDialog::CBackGroundDialog(PaletteColors *palette, QWidget *parent) : ui::Dialog(parent), m_palette(palette)
{
    setWindowTitle(QStringLiteral("背景"));
    setFixedSize(560, 380);
    auto *kindLabel = MakeControl<QLabel>(this, 0, QStringLiteral("種類(&M)"), QRect(12, 14, 70, 20));
    m_kind = new QComboBox(this);
    kindLabel->setBuddy(m_kind);
    ui::SetControlId(m_kind, 1045);
    m_kind->setGeometry(86, 12, 150, 24);
    m_kind->addItems({QStringLiteral("背景なし"), QStringLiteral("ベタ"), QStringLiteral("パターン"),
                      QStringLiteral("グラデーション"), QStringLiteral("イメージ")});
    // activated reports a choice by the user and not setCurrentIndex, so ChooseKind can set the
    // combo without calling itself again.
    connect(m_kind, &QComboBox::activated, this, [this](int i) { ChooseKind(i); });

    m_faceLabel = MakeControl<QLabel>(this, 1578, QStringLiteral("面色(&F)"), QRect(12, 50, 80, 20));
    m_button1 = new CColorButton(this);
    ui::SetControlId(m_button1, 1598);
    m_button1->setGeometry(96, 48, 60, 24);
    m_patternColourLabel = MakeControl<QLabel>(this, 1035, QStringLiteral("ﾊﾟﾀｰﾝ色(&P)"), QRect(12, 82, 80, 20));
    m_button2 = new CColorButton(this);
    ui::SetControlId(m_button2, 1042);
    m_button2->setGeometry(96, 80, 60, 24);
    m_patternLabel = MakeControl<QLabel>(this, 1912, QStringLiteral("パターンタイプ(&T)"), QRect(12, 114, 110, 20));
    m_pattern = new CFillModeComboBox(this);
    ui::SetControlId(m_pattern, 1914);
    m_pattern->setGeometry(126, 112, 110, 24);
    // Six hatches, 0 to 5, packed the same way SelectValue is given them in OnInitDialog; the low
    // 16 bits give the hatch back.
    for (int h = 0; h < 6; ++h)
        m_pattern->AddValue(CFillModeComboBox::Value(2, h));
    m_faceLabel->setBuddy(m_button1);
    m_patternColourLabel->setBuddy(m_button2);
    m_patternLabel->setBuddy(m_pattern);
    connect(m_button1, &QPushButton::clicked, this, [this] { PickColour(1); });
    connect(m_button2, &QPushButton::clicked, this, [this] { PickColour(2); });
    connect(m_pattern, &QComboBox::activated, this, [this] {
        m_pBackGround->m_fill.SetHatch(m_pattern->CurrentValue() & 0xFFFF);
        Redraw();
    });

    m_picture = MakeControl<QPushButton>(this, 1424, QStringLiteral("ｲﾒｰｼﾞ選択(&I)"), QRect(12, 48, 130, 26));
    connect(m_picture, &QPushButton::clicked, this, [this] { ChoosePicture(); });
    m_fitGroup = MakeControl<QGroupBox>(this, 1831, QStringLiteral("貼り付けタイプ"), QRect(12, 84, 224, 110));
    const QString fits[4] = {QStringLiteral("縦フィット"), QStringLiteral("横フィット"),
                             QStringLiteral("ジャストフィット"), QStringLiteral("全体表示")};
    for (int i = 0; i < 4; ++i) {
        // The radios are children of the group box, so they exclude each other and hide along with
        // it.
        m_fit[i] = MakeControl<QRadioButton>(m_fitGroup, 1832 + unsigned(i), fits[i], QRect(12, 22 + 21 * i, 200, 20));
        connect(m_fit[i], &QRadioButton::clicked, this, [this, i] { ChooseFit(i); });
    }

    m_gradLabel = MakeControl<QLabel>(this, 1043, QStringLiteral("グラデーション"), QRect(12, 44, 120, 18));
    m_grid = new CGradPresetGrid(this, CGradPresetGrid::Layout::Fill, QRect(12, 64, 150, 150));
    m_grid->m_bKeepAngle = true;
    m_grid->onPicked = [this](int cell) { PickPreset(cell); };
    m_detail = MakeControl<QPushButton>(this, 1176, QStringLiteral("詳細設定(&S)"), QRect(12, 300, 110, 26));
    connect(m_detail, &QPushButton::clicked, this, [this] { Detail(); });
    // Marks the place for the gradient editor, which MakeEditor creates at this frame.
    auto *anchor = new QFrame(this);
    anchor->setFrameShape(QFrame::StyledPanel);
    ui::SetControlId(anchor, 1648);
    anchor->setGeometry(12, 222, 256, 70);
    m_anchor = anchor;

    m_noPrint = MakeControl<QCheckBox>(this, 1782, QStringLiteral("背景を印刷しない"), QRect(12, 340, 200, 20));

    m_preview = new CBackGroundPreview(this, m_previewBg, m_label, m_crPreview);
    ui::SetControlId(m_preview, 1406);
    m_preview->setGeometry(290, 12, 256, 280);

    auto button = [this](const QString &text, unsigned id, int x) {
        auto *b = MakeControl<QPushButton>(this, id, text, QRect(x, 340, 80, 26));
        return b;
    };
    QPushButton *ok = button(QStringLiteral("OK(&O)"), 1, 290);
    ok->setDefault(true);
    QPushButton *cancel = button(QStringLiteral("キャンセル"), 2, 378);
    button(QStringLiteral("ヘルプ(&H)"), 57670, 466)->setEnabled(false);
    connect(ok, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(cancel, &QPushButton::clicked, this, [this] { OnCancel(); });
}

CBackGroundDialog::~CBackGroundDialog() = default;

bool CBackGroundDialog::OnInitDialog()
{
    // Everything below, and every handler, follows this pointer.
    if (!m_pBackGround)
        return false;
    m_previewBg = m_pBackGround;
    // The opener may have changed m_crPreview since the constructor ran, so the colour is handed
    // over again.
    m_preview->m_around = m_crPreview;
    const bool disc = m_nShapeKind == 3 || m_nShapeKind == 4;
    m_preview->m_bHole = disc;
    // With the preview at 256 by 280 pixels, a shape other than a disc gets a label size of 2560
    // by 2800, which keeps the preview's proportions.
    m_label.shape = m_nShapeKind;
    // Discs fill a square; other shapes the whole preview.
    m_label.size = disc ? CPointD(1000, 1000) : CPointD(m_preview->width() * 10.0, m_preview->height() * 10.0);

    const int kind = m_pBackGround->m_fill.Kind();
    // The combo has "none" in front, so a record kind is one lower than its index: a gradient is
    // kind 2 and index 3. Kinds above 3 have no entry here and show as none.
    m_nKind = m_bNoBackGround ? 0 : (kind <= 3 ? kind + 1 : 0);
    m_kind->setCurrentIndex(m_nKind);
    m_button1->SetColor(m_pBackGround->m_fill.Color());
    m_button2->SetColor(m_pBackGround->m_fill.Color2());
    m_pattern->SelectValue(CFillModeComboBox::Value(2, m_pBackGround->m_fill.Hatch()));
    const GRADPARAM g = GradOfRecord(m_pBackGround->m_fill);
    // The grid is given the address of m_cells, not a copy made for each change. SyncCells can
    // then rewrite the member in place and only has to ask for a refresh.
    m_grid->SetStops(&m_cells);
    SyncCells();
    m_grid->Match(g);
    m_noPrint->setChecked(m_pBackGround->IsNotPrinted());
    const int fit = m_pBackGround->m_nFitMode;
    // A fit mode outside 0 to 3 leaves all four radios unchecked, and ChoosePicture then leaves
    // the mode alone.
    if (fit >= 0 && fit < 4)
        m_fit[fit]->setChecked(true);
    UpdateVisibility();
    return true;
}

// Shows the controls for the kind in the record; m_nKind is asked only whether there is a
// background at all. Callers must therefore store the new kind before calling.
void CBackGroundDialog::UpdateVisibility()
{
    const int kind = m_pBackGround->m_fill.Kind();
    const bool none = m_nKind == 0;
    const bool colour = !none && kind == BG_COLOR;
    const bool pattern = !none && kind == BG_HATCH;
    const bool gradient = !none && kind == BG_GRADIENT;
    const bool picture = !none && kind == BG_IMAGE;
    m_noPrint->setVisible(!none);
    if (none || colour)
        m_faceLabel->setText(QStringLiteral("背景色(&C)"));
    else
        m_faceLabel->setText(QStringLiteral("面色(&F)"));
    m_faceLabel->setVisible(colour || pattern);
    m_button1->setVisible(colour || pattern);
    m_patternColourLabel->setVisible(pattern);
    m_button2->setVisible(pattern);
    m_patternLabel->setVisible(pattern);
    m_pattern->setVisible(pattern);
    m_gradLabel->setVisible(gradient);
    m_grid->setVisible(gradient);
    m_grid->ScrollBar()->setVisible(gradient);
    m_detail->setVisible(gradient);
    m_anchor->setVisible(gradient);
    m_picture->setVisible(picture);
    m_fitGroup->setVisible(picture);
    // The gradient editor exists only while a gradient is shown. It is made on first need and
    // destroyed on leaving, so returning to the gradient builds it afresh from the record.
    if (gradient) {
        if (!m_editor)
            MakeEditor();
        m_grid->Match(GradOfRecord(m_pBackGround->m_fill));
    } else {
        m_editor.reset();
    }
}

// Builds the embedded editor from the record and replaces one that is already there. It must not
// be reached from EditorChanged, which runs inside the editor's own callback: the assignment would
// destroy the editor while it is still executing.
void CBackGroundDialog::MakeEditor()
{
    GRADPARAM g = GradOfRecord(m_pBackGround->m_fill);
    g.nBitmapSize = 42;
    m_editor = std::make_unique<CGradColorDlg>(this, m_palette);
    m_editor->paletteRun = paletteRun;
    m_editor->SetGradient(g);
    // Set after SetGradient, so handing over the starting gradient cannot come back as a change by
    // the user.
    m_editor->onChanged = [this] { EditorChanged(); };
    m_editor->CreateAt(m_anchor);
    SyncCells();
}

void CBackGroundDialog::SyncCells()
{
    // The cells show the background's own stops.
    m_cells = GradOfRecord(m_pBackGround->m_fill);
    m_grid->Refresh();
}

// Takes the editor's stops into the record. The plain colours follow the ends: with three stops,
// stop 0 becomes the first colour and stop 2 the second.
void CBackGroundDialog::EditorChanged()
{
    GRADPARAM g;
    m_editor->GetGradient(g);
    if (g.nColorCount < 0)
        return;
    CLbBackGround &bg = *m_pBackGround;
    bg.m_fill.SetColor(g.crColors[0]);
    bg.m_fill.SetColor2(g.crColors[g.nColorCount - 1]);
    m_button1->SetColor(g.crColors[0]);
    m_button2->SetColor(g.crColors[g.nColorCount - 1]);
    // Only the count, positions and colours come from the editor. Everything else in the gradient,
    // such as the angle, is kept from the record.
    GRADPARAM stored = GradOfRecord(bg.m_fill);
    stored.nColorCount = g.nColorCount;
    std::copy(std::begin(g.nPositions), std::end(g.nPositions), stored.nPositions);
    std::copy(std::begin(g.crColors), std::end(g.crColors), stored.crColors);
    StoreGradInto(bg.m_fill, stored);
    SyncCells();
    Redraw();
}

void CBackGroundDialog::ChooseKind(int index)
{
    // Does nothing until the dialog is on screen, so a kind cannot be chosen before it is shown.
    if (!isVisible() || index < 0 || index > 4)
        return;
    m_nKind = index;
    CLbBackGround &bg = *m_pBackGround;
    switch (index) {
    case 0:
        // "None" still leaves a valid record, a plain white fill. The face button keeps its
        // colour, and cases 1 and 2 write that back, so passing through "none" does not lose it.
        bg.m_fill.SetColor(0xFFFFFF);
        bg.m_fill.SetKind(BG_COLOR);
        break;
    case 1:
    case 2:
        bg.m_fill.SetColor(m_button1->m_color);
        bg.m_fill.SetKind(index == 1 ? BG_COLOR : BG_HATCH);
        break;
    default:
        // Index 3 stores kind 2, gradient, and index 4 stores kind 3, picture.
        bg.m_fill.SetKind(uint16_t(index - 1));
        break;
    }
    m_kind->setCurrentIndex(index);
    // Comes after the switch because it reads the kind just stored.
    UpdateVisibility();
    SyncCells();
    Redraw();
}

void CBackGroundDialog::PickColour(int button)
{
    CColorButton *b = button == 1 ? m_button1 : m_button2;
    if (!m_palette || !PickButtonColor(*b, *m_palette, this, paletteRun))
        return;
    CLbBackGround &bg = *m_pBackGround;
    // Index of the last stop, with the count forced to at least two: a record with no stops gives
    // 2 - 1 = 1, so the second colour never lands on stop 0.
    const int last = std::clamp<int>(bg.m_fill.ColorCount(), 2, kGradMaxStops) - 1;
    if (button == 1) {
        bg.m_fill.SetColor(b->m_color);
        // The stop is written together with the fill colour whatever the kind, so the gradient's
        // end and the plain colour stay equal.
        bg.m_fill.SetStopColor(0, b->m_color);
    } else {
        bg.m_fill.SetColor2(b->m_color);
        bg.m_fill.SetStopColor(last, b->m_color);
    }
    // The editor was given its stops when it was made, so it is rebuilt to take up the new end
    // colour.
    if (bg.m_fill.Kind() == BG_GRADIENT) {
        MakeEditor();
        SyncCells();
    }
    Redraw();
}

void CBackGroundDialog::ChoosePicture()
{
    const QString folder = CVeskView::ImageStartFolder();
    QString path;
    if (chooseImageFile) {
        path = chooseImageFile(folder);
    } else {
        CViewFileDialog dlg(QString(), QString(), CViewFileDialog::ImageMode, QString(), this);
        dlg.setWindowTitle(QStringLiteral("背景イメージの選択"));
        dlg.SetInitialFolder(folder);
        if (dlg.DoModal() == IDOK)
            path = dlg.GetPathName();
    }
    if (path.isEmpty())
        return;
    // The folder is remembered before the file is read, so it is kept even if the picture then
    // fails to load.
    CVeskView::RememberImageFolder(QFileInfo(path).absoluteFilePath());
    // A picture that cannot be read leaves the background as the user made
    // it: only a picture that loads replaces the fill.
    if (!m_pBackGround->LoadImageFile(path)) {
        messageBox(QStringLiteral("背景用イメージの読込ができません。"), MB_OK, this);
    } else {
        // The fit shown by the radios is applied once the picture has loaded.
        for (int i = 0; i < 4; ++i)
            if (m_fit[i]->isChecked())
                m_pBackGround->m_nFitMode = i;
    }
    Redraw();
}

void CBackGroundDialog::ChooseFit(int fit)
{
    m_pBackGround->m_nFitMode = fit;
    Redraw();
}

void CBackGroundDialog::PickPreset(int cell)
{
    // Guards the index into the preset table; a cell outside it is ignored.
    if (cell < 0 || cell >= grad::kPresetCount)
        return;
    // The preset is applied over the current gradient, so whatever it does not set stays as it
    // was.
    GRADPARAM g = GradOfRecord(m_pBackGround->m_fill);
    grad::ApplyPreset(g, grad::ShapePresets()[size_t(cell)]);
    if (m_grid->Selected() != cell)
        m_grid->SetSelected(cell);
    StoreGradInto(m_pBackGround->m_fill, g);
    SyncCells();
    Redraw();
}

// Runs the detail dialog on a copy of the gradient. The record is written only after IDOK, so
// cancelling leaves it untouched.
void CBackGroundDialog::Detail()
{
    CGradDetailDlg dlg(this);
    GRADPARAM g = GradOfRecord(m_pBackGround->m_fill);
    g.nBitmapSize = 42;
    // The dialog counts the turn the other way round, from 0 to 360.
    g.dAngle = -g.dAngle;
    // A stored angle of 30 becomes -30 and goes in as 330. On return only the sign is turned back,
    // giving -330, which is the same direction as 30.
    if (g.dAngle < 0)
        g.dAngle += 360;
    dlg.m_grad = g;
    if ((runDetail ? runDetail(dlg) : dlg.DoModal()) != IDOK)
        return;
    GRADPARAM back = dlg.m_grad;
    back.dAngle = -back.dAngle;
    // If the returned stops do not pass the check, count, positions and colours are taken from the
    // record again, while the dialog's other settings are still accepted.
    if (!grad::StopsValid(back)) {
        GRADPARAM keep = GradOfRecord(m_pBackGround->m_fill);
        back.nColorCount = keep.nColorCount;
        std::copy(std::begin(keep.nPositions), std::end(keep.nPositions), back.nPositions);
        std::copy(std::begin(keep.crColors), std::end(keep.crColors), back.crColors);
    }
    StoreGradInto(m_pBackGround->m_fill, back);
    // Plain colours, buttons and cells follow the new ends, as they do after a change in the
    // embedded editor.
    m_pBackGround->m_fill.SetColor(back.crColors[0]);
    m_pBackGround->m_fill.SetColor2(back.crColors[back.nColorCount - 1]);
    m_button1->SetColor(back.crColors[0]);
    m_button2->SetColor(back.crColors[back.nColorCount - 1]);
    m_grid->Match(back);
    SyncCells();
    Redraw();
}

void CBackGroundDialog::Redraw()
{
    m_preview->update();
}

// Closes with IDOK unless a picture fill has no picture, in which case the dialog stays open. For
// any other kind the images are released, so one loaded earlier and then given up does not leave
// with the background.
void CBackGroundDialog::OnOK()
{
    CLbBackGround &bg = *m_pBackGround;
    if (bg.m_fill.Kind() != BG_IMAGE) {
        bg.ReleaseImages(true);
    } else if (!bg.GetImageItem()) {
        messageBox(QStringLiteral("背景用イメージを指定してください。"), MB_OK | MB_ICONEXCLAMATION, this);
        return;
    }
    // The checkbox has no handler, so its state is stored here and is lost on cancel.
    bg.SetNotPrinted(m_noPrint->isChecked());
    EndDialog(IDOK);
}
