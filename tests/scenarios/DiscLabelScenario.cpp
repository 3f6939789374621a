// A CD label: a new layout on a disc sheet chosen in the paper dialog, a
// gradient background with a frame ring from the background sheet, an art
// text along an arc from the art-text sheet, a photo from a file cut out as
// a heart with a shadow through the image sheet; saved, opened again and
// printed to a PDF file whose page, as a picture, shows all of it in place.
#include "Scenario.h"

#include "../support/PdfTools.h"

#include "parts/LbBackGround.h"
#include "parts/LbImageParts.h"
#include "platform/ui/CommandIds.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/PropertySheet.h"
#include "print/PrintDlg.h"
#include "print/PrintSetupDlg.h"
#include "props_figure/BackGroundColorPage.h"
#include "props_figure/BackGroundFramePage.h"
#include "props_figure/BackGroundSheet.h"
#include "props_figure/GradPresetGrid.h"
#include "props_figure/GradientTools.h"
#include "props_image/DibEffect.h"
#include "props_image/DibFrame.h"
#include "props_text/ArtShapePage.h"
#include "props_text/ArtTextSheet.h"
#include "sheets/dialogs/SelectForm.h"
#include "textparts/LbArtTextParts.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

namespace {

// The page of that kind brought to the front by its tab, as a click on the
// tab does; null when there is none or the page in front refuses to leave.
template <typename P> P *ShowPage(ui::PropertySheet &sheet)
{
    for (int i = 0; i < sheet.GetPageCount(); ++i)
        if (auto *p = dynamic_cast<P *>(sheet.GetPage(i))) {
            sheet.findChild<QTabWidget *>()->setCurrentWidget(p);
            return sheet.GetActivePage() == p ? p : nullptr;
        }
    return nullptr;
}

// An answer to a dialog of that kind. A dialog of another kind, or one
// the answer left open (a check failed half-way), is cancelled so that the
// task goes on to report it.
template <typename D> std::function<void(QWidget *)> Answering(std::function<void(D *)> act)
{
    return [act](QWidget *w) {
        auto *dialog = dynamic_cast<D *>(w);
        if (!dialog)
            ADD_FAILURE() << "another dialog came: " << w->windowTitle().toStdString();
        if (dialog)
            act(dialog);
        if (w->isVisible())
            if (auto *d = qobject_cast<QDialog *>(w))
                d->reject();
    };
}

// The OK of a dialog with a standard button row.
void PressOk(QWidget *dialog)
{
    auto *buttons = dialog->findChild<QDialogButtonBox *>();
    ASSERT_NE(buttons, nullptr);
    buttons->button(QDialogButtonBox::Ok)->click();
}

// What a user types into a field, in place of what it held.
void TypeInto(QWidget *field, const QString &text)
{
    ASSERT_NE(field, nullptr);
    field->setFocus();
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(field, text);
}

template <typename T> std::vector<T *> PartsOfKind(CLbPage &page)
{
    std::vector<T *> out;
    for (CLbParts *p : page.GetParts())
        if (auto *t = dynamic_cast<T *>(p))
            out.push_back(t);
    return out;
}

// A printed page as a picture, read in label units of one label on it.
struct PrintedLabel {
    QImage page;
    double dpi = 0;
    CPointD origin; // the label's centre on the page, in 0.1 mm

    QPoint At(double x, double y) const
    {
        return {int(std::lround((origin.x + x) / 254.0 * dpi)), int(std::lround((origin.y + y) / 254.0 * dpi))};
    }
    QColor Colour(double x, double y) const { return page.pixelColor(At(x, y)); }
    // The share of a box's pixels for which keep says yes.
    template <typename F> double Share(const CRectD &box, F keep) const
    {
        const QPoint a = At(box.left, box.top), b = At(box.right, box.bottom);
        int n = 0, all = 0;
        for (int y = a.y(); y <= b.y(); ++y)
            for (int x = a.x(); x <= b.x(); ++x, ++all)
                n += keep(page.pixelColor(x, y)) ? 1 : 0;
        return all ? double(n) / all : 0;
    }
};

// The mean colour of the square of half-side r around a point.
QColor Mean(const QImage &image, QPoint at, int r)
{
    int red = 0, green = 0, blue = 0, n = 0;
    for (int y = at.y() - r; y <= at.y() + r; ++y)
        for (int x = at.x() - r; x <= at.x() + r; ++x, ++n) {
            const QColor c = image.pixelColor(x, y);
            red += c.red(), green += c.green(), blue += c.blue();
        }
    return QColor(red / n, green / n, blue / n);
}

bool Near(const QColor &a, const QColor &b)
{
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) < 90;
}

} // namespace

TEST_F(Scenario, CdLabel)
{
    ASSERT_TRUE(Start());
    {
        STEP("new layout on a disc sheet from the paper dialog");
        bool chosen = false;
        WhenModal(Answering<CSelectForm>([&](CSelectForm *dlg) {
            Press(dlg, 1673); // every size
            Press(dlg, 1676); // every maker
            for (int row = 0; row < dlg->m_list->count() && !chosen; ++row) {
                dlg->m_list->setCurrentRow(row);
                const FORMDATA *fd = dlg->GetSelectedSheet();
                chosen = fd && !fd->front.fixed.empty() && fd->front.fixed[0].shape == SHAPE_DISC;
            }
            Press(dlg, IDOK);
        }));
        ASSERT_TRUE(Command(ui::ID_FILE_NEW));
        ASSERT_TRUE(chosen);
        ASSERT_NE(Doc(), nullptr);
        ASSERT_EQ(Doc()->Sheet.front.fixed.size(), 1u);
        EXPECT_EQ(Doc()->Sheet.front.fixed[0].shape, SHAPE_DISC);
        EXPECT_TRUE(unexpectedDialogs.isEmpty()) << unexpectedDialogs.join(", ").toStdString();
    }
    const FORMDATA_FIXED disc = Doc()->Sheet.front.fixed[0];
    const double radius = disc.labelWidth / 2.0;
    {
        STEP("a gradient background with a frame ring from the background sheet");
        WhenModal(Answering<CBackGroundSheet>([&](CBackGroundSheet *sheet) {
            CBackGroundColorPage &fill = sheet->FillPage();
            ui::FindControl<QRadioButton>(&fill, 1891)->click(); // グラデーション
            // The third gradient of the grid.
            CGradPresetGrid *grid = fill.Gradient().Grid();
            const QPoint cell = grid->Geom().cells[2].center();
            ASSERT_EQ(grid->CellAt(cell), 2);
            QTest::mouseClick(grid, Qt::LeftButton, {}, cell);
            ASSERT_NE(ShowPage<CBackGroundFramePage>(*sheet), nullptr);
            ui::FindControl<QCheckBox>(&sheet->FramePage(), 1161)->click(); // 枠をつける
            TypeInto(ui::FindControl<QLineEdit>(&sheet->FramePage(), 1971), QStringLiteral("3.0"));
            PressOk(sheet);
        }));
        ASSERT_TRUE(Command(CVeskView::kBackgroundCommand));
        auto *bg = dynamic_cast<CLbBackGround *>(Page().GetBackground());
        ASSERT_NE(bg, nullptr);
        EXPECT_EQ(bg->m_fill.Kind(), BG_GRADIENT);
        EXPECT_EQ(bg->m_fill.GradShape(), 2);
        EXPECT_EQ(bg->m_bFrameOn, 1);
        EXPECT_EQ(bg->m_frame.Width(), 30);
        EXPECT_TRUE(unexpectedDialogs.isEmpty()) << unexpectedDialogs.join(", ").toStdString();
    }
    CRectD textBox;
    {
        STEP("an art text along an arc from the art-text sheet, placed above the hole");
        WhenModal(Answering<CArtTextSheet>([&](CArtTextSheet *sheet) {
            TypeInto(sheet->m_textPage.TextEdit(), QStringLiteral("MUSIC"));
            ASSERT_NE(ShowPage<CArtShapePage>(*sheet), nullptr);
            sheet->m_shapePage.PathButton(0)->click(); // the arc
            PressOk(sheet);
        }));
        ASSERT_TRUE(Command(CVeskView::kArtTextCommand));
        Click(0, -radius / 2);
        const auto arts = PartsOfKind<CLbArtTextParts>(Page());
        ASSERT_EQ(arts.size(), 1u);
        EXPECT_EQ(arts[0]->GetText(), "MUSIC");
        EXPECT_EQ(arts[0]->m_param.Geometry(), 0);
        EXPECT_EQ(arts[0]->m_param.ShapeKind(), 0);
        textBox = Box(arts[0]);
        EXPECT_LT(textBox.bottom, -100) << "above the hole";
    }
    const QString photo = QStringLiteral(VESK_FIXTURES "/image/board-photo.jpg");
    {
        STEP("a photo inserted from a file: it lands in the middle of the window");
        WhenModal([&](QWidget *w) {
            auto *files = w->findChild<QFileDialog *>();
            if (!files)
                return static_cast<QDialog *>(w)->reject();
            files->selectFile(photo);
            QMetaObject::invokeMethod(files, "accept");
        });
        ASSERT_TRUE(Command(CVeskView::kImageFileCommand));
        ASSERT_EQ(PartsOfKind<CLbImageParts>(Page()).size(), 1u) << messages.lastText().toStdString();
    }
    {
        STEP("the photo dragged from the middle of the window to below the hole");
        const CRectD b = Box(PartsOfKind<CLbImageParts>(Page())[0]);
        const CPointD from((b.left + b.right) / 2, (b.top + b.bottom) / 2);
        Drag(from.x, from.y, 0, radius / 2);
        const CRectD moved = Box(PartsOfKind<CLbImageParts>(Page())[0]);
        EXPECT_NEAR((moved.left + moved.right) / 2, 0, 3);
        EXPECT_NEAR((moved.top + moved.bottom) / 2, radius / 2, 3);
        EXPECT_GT(moved.top, 60) << "clear of the hole";
    }
    {
        STEP("the photo cut out as a heart with a shadow through the image sheet");
        CLbImageParts *image = PartsOfKind<CLbImageParts>(Page())[0];
        {
            const CRectD b = Box(image);
            Click((b.left + b.right) / 2, (b.top + b.bottom) / 2);
        }
        ASSERT_EQ(Selection(), std::vector<CLbParts *>{image});
        WhenModal(Answering<ui::PropertySheet>([&](ui::PropertySheet *sheet) {
            auto *frame = ShowPage<CDibFrame>(*sheet);
            ASSERT_NE(frame, nullptr);
            // The heart: the first shape of the grid's second row.
            QTest::mouseClick(frame->m_grid, Qt::LeftButton, {}, QPoint(5 + 35 / 2, 5 + 35 + 35 / 2));
            auto *shadow = ShowPage<CDibEffect>(*sheet);
            ASSERT_NE(shadow, nullptr);
            shadow->m_check->click();
            TypeInto(shadow->m_x, QStringLiteral("5"));
            PressOk(sheet);
        }));
        ASSERT_TRUE(Command(kProperties));
        IMAGEEFFECT effect;
        image->GetProperty(kPropImageEffect, &effect, nullptr);
        EXPECT_EQ(effect.DieCutShape(), 8);
        EXPECT_EQ(image->GetShadow().nOn, 1);
        EXPECT_EQ(image->GetShadow().nOffsetX, 5);
        EXPECT_TRUE(unexpectedDialogs.isEmpty()) << unexpectedDialogs.join(", ").toStdString();
    }
    const CRectD imageBox = Box(PartsOfKind<CLbImageParts>(Page())[0]);
    const QString saved = tmp.filePath("docs/disc.VPF");
    {
        STEP("save, close and open the layout again");
        fileAnswers = {saved};
        ASSERT_TRUE(Command(ui::ID_FILE_SAVE_AS));
        ASSERT_FALSE(Doc()->IsModified()) << messages.lastText().toStdString();
        ASSERT_TRUE(Command(ui::ID_FILE_CLOSE));
        EXPECT_EQ(Doc(), nullptr);
        fileAnswers = {saved};
        ASSERT_TRUE(Command(ui::ID_FILE_OPEN));
        ASSERT_NE(Doc(), nullptr) << messages.lastText().toStdString();
        ASSERT_NE(View(), nullptr);
        EXPECT_EQ(Doc()->Sheet.front.fixed[0].shape, SHAPE_DISC);
        ASSERT_EQ(PartsOfKind<CLbArtTextParts>(Page()).size(), 1u);
        ASSERT_EQ(PartsOfKind<CLbImageParts>(Page()).size(), 1u);
        CLbImageParts *image = PartsOfKind<CLbImageParts>(Page())[0];
        IMAGEEFFECT effect;
        image->GetProperty(kPropImageEffect, &effect, nullptr);
        EXPECT_EQ(effect.DieCutShape(), 8);
        EXPECT_EQ(image->GetShadow().nOn, 1);
        auto *bg = dynamic_cast<CLbBackGround *>(Page().GetBackground());
        ASSERT_NE(bg, nullptr);
        EXPECT_EQ(bg->m_fill.Kind(), BG_GRADIENT);
        EXPECT_EQ(bg->m_bFrameOn, 1);
    }
    const QString pdf = tmp.filePath("docs/disc.pdf");
    {
        STEP("print to a PDF file through the print dialog");
        // The PDF file as the printer in the printer setup (a machine with
        // no printer has nothing else), then the print dialog's OK.
        WhenModal(Answering<CPrintSetupDlg>([&](CPrintSetupDlg *setup) {
            auto *printers = ui::FindControl<QComboBox>(setup, 1136);
            const int at = printers->findText(CPrintSetupDlg::PdfFileEntry());
            if (at >= 0) {
                printers->setCurrentIndex(at);
                emit printers->textActivated(CPrintSetupDlg::PdfFileEntry());
            }
            setup->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
        }));
        ASSERT_TRUE(Command(ui::ID_FILE_PRINT_SETUP));
        EXPECT_TRUE(CPrinterState::IsPdfFile(wiring->printCommands.printer.PrinterName()));
        WhenModal(Answering<CPrint>([&](CPrint *print) { Press(print, IDOK); }));
        fileAnswers = {pdf};
        ASSERT_TRUE(Command(ui::ID_FILE_PRINT));
        EXPECT_TRUE(wiring->printCommands.lastError.isEmpty()) << wiring->printCommands.lastError.toStdString();
        EXPECT_TRUE(fileAnswers.empty()) << "the PDF file's name was not asked for";
        ASSERT_EQ(pdftools::Pages(pdf), 1) << pdftools::Info(pdf).toStdString();
        EXPECT_TRUE(unexpectedDialogs.isEmpty()) << unexpectedDialogs.join(", ").toStdString();
    }
    {
        STEP("the printed page shows the disc, the text and the photo where they were placed");
        PrintedLabel printed;
        printed.dpi = 72;
        pdftools::Run("pdftoppm", {"-png", "-r", "72", "-singlefile", pdf, tmp.filePath("page")});
        printed.page = QImage(tmp.filePath("page.png"));
        ASSERT_FALSE(printed.page.isNull());
        printed.origin = CPointD(disc.columns[0] + radius, disc.rows[0] + radius);
        // The printed page is kept beside the window's picture.
        QDir().mkpath(QStringLiteral(VESK_SCENARIO_SHOTS_DIR));
        printed.page.save(QStringLiteral(VESK_SCENARIO_SHOTS_DIR "/cd-label-printed.png"));

        // Outside the disc and in its hole the paper stays white; on it, the
        // gradient from light near the hole to dark at the rim.
        for (const CPointD &white :
             {CPointD(-radius + 20, -radius + 20), CPointD(radius - 20, radius - 20), CPointD(0, 0)})
            EXPECT_GT(printed.Colour(white.x, white.y).lightness(), 245) << white.x << ", " << white.y;
        const QColor nearHole = printed.Colour(-radius * 0.3, 0), nearRim = printed.Colour(-radius * 0.8, 0);
        EXPECT_LT(nearHole.lightness(), 250) << nearHole.name().toStdString();
        EXPECT_GT(nearHole.lightness() - nearRim.lightness(), 40)
            << nearHole.name().toStdString() << " " << nearRim.name().toStdString();
        // The frame ring runs along the rim.
        for (const CPointD &ring : {CPointD(0, -radius + 12), CPointD(radius - 12, 0), CPointD(0, radius - 12)})
            EXPECT_LT(printed.Colour(ring.x, ring.y).lightness(), 30) << ring.x << ", " << ring.y;
        // The text's black ink, where it was placed; the same box turned a
        // quarter to the left of the hole, over the same gradient, has none.
        auto ink = [](const QColor &c) { return c.lightness() < 30; };
        EXPECT_GT(printed.Share(textBox, ink), 0.05);
        const CRectD turned(textBox.top, textBox.left, textBox.bottom, textBox.right);
        EXPECT_LT(printed.Share(turned, ink), 0.01);
        // The middle of the heart has the photo's colours.
        const QImage original(photo);
        ASSERT_FALSE(original.isNull());
        const QColor want = Mean(original, original.rect().center(), original.width() / 40);
        const QColor got = Mean(
            printed.page, printed.At((imageBox.left + imageBox.right) / 2, (imageBox.top + imageBox.bottom) / 2), 1);
        EXPECT_TRUE(Near(want, got)) << want.name().toStdString() << " " << got.name().toStdString();
        // Its corners are outside the heart: the gradient shows there, not
        // the photo.
        EXPECT_FALSE(Near(printed.Colour(imageBox.left + 8, imageBox.bottom - 8),
                          original.pixelColor(4, original.height() - 4)));
        // The shadow falls to the right of the heart's point and below it;
        // the same place mirrored to the left shows the gradient only.
        const double mid = (imageBox.left + imageBox.right) / 2, w = imageBox.Width(), h = imageBox.Height();
        const QColor shade = printed.Colour(mid + w * 0.05, imageBox.bottom + h * 0.05),
                     plain = printed.Colour(mid - w * 0.05, imageBox.bottom + h * 0.05);
        EXPECT_GT(plain.lightness() - shade.lightness(), 20)
            << plain.name().toStdString() << " " << shade.name().toStdString();
    }
    Shot("cd-label");
}
