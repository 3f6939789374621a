#pragma once
// A design view at one pixel per layout unit for the clipboard and parts
// file commands, with a part that fails on demand (storing, moving) and
// file dialogs answered by the test.

#include "../parts/PartsTestSupport.h"
#include "ViewFixture.h"
#include "image/PictureFiles.h"
#include "parts/LbFigParts.h"
#include "parts/LbImageParts.h"
#include "parts/LbPage.h"
#include "platform/ui/CmdTarget.h"
#include "view/ViewServices.h"
#include "support/PartBox.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QTemporaryDir>

#include <cmath>
#include <stdexcept>

// A rectangle that refuses to be stored or moved when told to: the faults
// a copy, a parts file or a grouping meet half-way.
class FaultyTestPart : public CLbFigParts
{
    VESK_DECLARE_SERIAL(FaultyTestPart)
public:
    void Serialize(Archive &ar) override
    {
        if (ar.IsStoring() && s_failStore)
            throw ArchiveException(ArchiveException::Io, "storing refused");
        CLbFigParts::Serialize(ar);
    }
    int Move(double dx, double dy) override
    {
        if (s_failMove)
            throw std::runtime_error("moving refused");
        return CLbFigParts::Move(dx, dy);
    }
    static inline bool s_failStore = false;
    static inline bool s_failMove = false;
};

// File names and picture sizes the commands ask for.
struct AnsweringViewServices : ViewServices {
    QString fileName;
    int imageSize = 512;
    QString askedFolder;
    QString programFolder;
    QString AskFileName(bool, const QString &, const QString &, const QString &folder) override
    {
        askedFolder = folder;
        return fileName;
    }
    QString ChoosePartsFile(QWidget *, const QString &folder) override
    {
        askedFolder = folder;
        return fileName;
    }
    bool AskImageFile(const QString &, const QString &folder, QString &path, int &size) override
    {
        askedFolder = folder;
        path = fileName;
        size = imageSize;
        return !fileName.isEmpty();
    }
    QString ProgramFolder() override { return programFolder; }
    QString PartsFolder() override { return programFolder; }
    PrintableArea printable;
    PrintableArea GetPrintableArea() override { return printable; }
};

// One pixel is one layout unit at this zoom (254 pixels per inch).
constexpr double kClipUnitZoom = 254 * 100.0 / 96;

struct ClipboardFixture : ViewFixture {
    static constexpr unsigned ID_DELETE = 32785;
    static constexpr unsigned ID_CUT = 57635;
    static constexpr unsigned ID_COPY = 57634;
    static constexpr unsigned ID_PASTE = 57637;
    static constexpr unsigned ID_PASTE_SPECIAL = 57639;
    static constexpr unsigned ID_SELECT_ALL = 32795;
    static constexpr unsigned ID_SELECT_NONE = 32796;
    static constexpr unsigned ID_SAVE_PARTS = 33027;
    static constexpr unsigned ID_LOAD_PARTS = 33029;
    static constexpr unsigned ID_SAVE_IMAGE = 32814;

    AnsweringViewServices services;
    ViewServices *previousServices = nullptr;
    QTemporaryDir dir;

    void SetUp() override
    {
        ViewFixture::SetUp();
        previousServices = ViewServices::Install(&services);
        services.programFolder = dir.path();
        // Each test starts from an empty clipboard, whatever the one before
        // left there.
        QGuiApplication::clipboard()->clear();
    }
    void TearDown() override
    {
        ViewFixture::TearDown();
        ViewServices::Install(previousServices);
    }
    void OpenUnitZoom()
    {
        Open(0, {1100, 700});
        view->ZoomPercent = kClipUnitZoom;
        view->ZoomMode = 0;
        view->UpdateScrollForZoom(nullptr);
        doc->SetModifiedFlag(false);
    }
    CLbPage &Page() { return *view->CurPage; }
    CLbFigParts *AddFigure(double l, double t, double r, double b, CLbPage *page = nullptr)
    {
        CLbFigParts *fig = sample::Figure(CLbFigParts::RECTANGLE, l, t, r, b, RGB(200, 220, 240));
        (page ? page : view->CurPage)->AddPart(fig);
        return fig;
    }
    // A 100 x 100 part at the origin that fails when told to.
    FaultyTestPart *AddFaulty()
    {
        auto *faulty = new FaultyTestPart;
        faulty->AddPoint({0, 0});
        faulty->MoveHandle(nullptr, 4, 100, 100);
        Page().AddPart(faulty);
        return faulty;
    }
    static CRectD Box(CLbParts *part) { return PartBox(part); }
    static CLbImageParts *MakeImagePart(int w, int h, QColor colour)
    {
        QImage img(w, h, QImage::Format_RGB32);
        img.fill(colour);
        auto *part = new CLbImageParts(CRectD(-50, -50, 50, 50));
        MemBlock bits = PackedDibFromImage(img, nullptr);
        part->SetPackedDib(bits);
        return part;
    }
    bool Enabled(unsigned id)
    {
        ui::CmdUI state(id);
        view->OnCmdMsg(id, &state);
        return state.m_enableSet && state.m_enabled;
    }
    void Click(double x, double y)
    {
        const CPointD d = view->LPtoDPExact({x, y});
        const QPointF at(std::round(d.x), std::round(d.y));
        QMouseEvent press(QEvent::MouseButtonPress, at, view->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, {});
        QApplication::sendEvent(view, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, view->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, {});
        QApplication::sendEvent(view, &release);
    }
};

// An archived string: its length byte and its bytes.
inline Bytes &Str(Bytes &b, const std::string &s)
{
    b.data.append(char(s.size()));
    b.data.append(s.data(), qsizetype(s.size()));
    return b;
}
