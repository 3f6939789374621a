// The data window where it meets the rest of the program: image columns
// take a chosen file, the zoom goes into the document and the main window's
// zoom box and list, and the type and print check marks are pictures.
#include "data/DataView.h"
#include "document/VeskDoc.h"
#include "platform/Codepage.h"
#include "platform/Messages.h"
#include "platform/Profile.h"
#include "view/ViewRatioDlg.h"
#include "view/ViewServices.h"

#include <QApplication>
#include <gtest/gtest.h>

namespace {

struct RecordingServices : ViewServices {
    std::vector<double> zooms;
    void ShowZoom(double percent) override { zooms.push_back(percent); }
    QString ProgramFolder() override { return QStringLiteral("/prog"); }
    QString UserFolder(bool pictures) override { return pictures ? QStringLiteral("/pictures") : QStringLiteral("/docs"); }
};

struct DataLinksTest : ::testing::Test {
    Profile profile;
    MessageRecorder messages;
    RecordingServices services;
    ViewServices *previous = nullptr;
    CVeskDoc doc;
    std::vector<CDataView *> views;

    void SetUp() override
    {
        Profile::setApp(&profile);
        previous = ViewServices::Install(&services);
        doc.m_bAutoDelete = false;
        CDataView::s_printerPage = [](int &, int &) { return false; };
    }
    CDataView *Open()
    {
        auto *view = new CDataView;
        doc.AddView(view);
        view->resize(800, 300);
        view->show();
        QApplication::sendPostedEvents();
        view->OnInitialUpdate();
        view->UpdateWindow();
        views.push_back(view);
        return view;
    }
    void AddRecords(int n)
    {
        for (int i = 0; i < n; ++i)
            doc.Records.push_back(doc.NewDataRecord(true));
    }
    void TearDown() override
    {
        for (CDataView *v : views)
            delete v;
        CDataView::s_printerPage = nullptr;
        ViewServices::Install(previous);
        Profile::setApp(nullptr);
    }
};

TEST_F(DataLinksTest, ImageCellsTakeTheChosenFilesPathAndItsFolderIsRemembered)
{
    AddRecords(1);
    doc.ColumnTypes[1] = 1;
    CDataView *view = Open();
    std::vector<QString> asked;
    QStringList answers{QStringLiteral("/pics/夏/a.png"), QStringLiteral("/b.png"), QString()};
    view->askImageFile = [&](const QString &folder) {
        asked.push_back(folder);
        return answers.takeFirst();
    };
    // A double click on the new row's image cell makes a record holding
    // only the path; no undo step, the document modified.
    const IntRect newRow = view->GetCellRect(1, 1);
    view->OnLButtonDblClk({newRow.left + 5, newRow.top + 5});
    EXPECT_FALSE(view->IsEditing());
    ASSERT_EQ(doc.Records.size(), 2u);
    EXPECT_EQ(doc.Records[1]->Cell(1), *codepage::fromUtf8("/pics/夏/a.png"));
    EXPECT_EQ(doc.Records[1]->Cell(0), "");
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(view->UndoCount(), 0u);
    EXPECT_EQ(profile.GetProfileString("Inport", "ImageFileDirectory"), *codepage::fromUtf8("/pics/夏"));

    // F2 on an existing record: the choice starts in that folder; a file in
    // the root remembers the root itself.
    view->SelectCells(0, 1, 0);
    view->OnDataEntry();
    EXPECT_EQ(doc.Records[0]->Cell(1), "/b.png");
    EXPECT_EQ(profile.GetProfileString("Inport", "ImageFileDirectory"), "/");
    // Cancelled: nothing changes.
    doc.SetModifiedFlag(false);
    view->OnDataEntry();
    EXPECT_EQ(doc.Records[0]->Cell(1), "/b.png");
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(asked, (std::vector<QString>{QStringLiteral("/pictures"), QStringLiteral("/pics/夏"), QStringLiteral("/")}));

    // A text column still opens the edit box.
    view->SelectCells(0, 0, 0);
    view->OnDataEntry();
    EXPECT_TRUE(view->IsEditing());
    view->EndCellEdit(false);
}

TEST_F(DataLinksTest, ZoomIsKeptByTheDocumentAndShownInTheZoomBox)
{
    doc.DataWindowZoom = 0; // as from an older file: 100 %
    CDataView *view = Open();
    EXPECT_EQ(view->Zoom(), 100);
    EXPECT_EQ(services.zooms.back(), 100);
    view->OnCmdMsg(32928, nullptr); // 150 %
    EXPECT_EQ(doc.DataWindowZoom, 1.5);
    EXPECT_EQ(services.zooms.back(), 150);
    // A window opened again takes the document's zoom.
    delete view;
    views.clear();
    view = Open();
    EXPECT_EQ(view->Zoom(), 150);
    EXPECT_EQ(services.zooms.back(), 150);

    // The zoom list shows the current entry and sets the chosen one.
    int preselected = -2;
    view->runRatioPopup = [&](CViewRatioDlg &popup) {
        preselected = popup.m_nSelect;
        popup.m_nSelect = 1;
        return IDOK;
    };
    view->OnCmdMsg(33034, nullptr);
    EXPECT_EQ(preselected, 4);
    EXPECT_EQ(view->Zoom(), 50);
    EXPECT_EQ(doc.DataWindowZoom, 0.5);
    EXPECT_EQ(services.zooms.back(), 50);
    // Cancelled, nothing changes.
    view->runRatioPopup = [](CViewRatioDlg &) { return IDCANCEL; };
    view->OnCmdMsg(33034, nullptr);
    EXPECT_EQ(view->Zoom(), 50);
}

TEST_F(DataLinksTest, TypeAndPrintCheckMarksArePictures)
{
    AddRecords(2);
    doc.Records[0]->check = 1;
    doc.ColumnTypes[1] = 1;  // image
    doc.ColumnTypes[2] = 3;  // JAN-13
    doc.ColumnTypes[3] = 10; // customer barcode
    CDataView *view = Open();
    const QImage &image = view->Mirror().Image();
    // The pixels of a mark's box (16 x 16 at 100 %, in the lower right of
    // its cell).
    auto box = [&](const IntRect &cell) {
        const QRect r(cell.right - 1 - 18, cell.bottom - 1 - 17, 16, 16);
        return image.copy(r);
    };
    auto count = [](const QImage &img, QRgb colour) {
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                n += img.pixel(x, y) == colour;
        return n;
    };
    const QImage text = box(view->GetCellRect(-1, 0)), picture = box(view->GetCellRect(-1, 1)),
                 jan = box(view->GetCellRect(-1, 2)), customer = box(view->GetCellRect(-1, 3));
    EXPECT_GT(count(text, qRgb(0x1f, 0x3b, 0x66)), 20);   // the text mark's outline
    EXPECT_GT(count(picture, qRgb(0x3a, 0x8a, 0x3a)), 10); // the picture's hill
    EXPECT_GT(count(jan, qRgb(0, 0, 0)), 40);               // bars
    EXPECT_NE(jan, customer);
    EXPECT_NE(text, picture);
    // The checked record's box holds the check mark, the unchecked one's not.
    const QRgb red = qRgb(0xc0, 0, 0);
    EXPECT_GT(count(box(view->GetCellRect(0, -1)), red), 10);
    EXPECT_EQ(count(box(view->GetCellRect(1, -1)), red), 0);
}

} // namespace
