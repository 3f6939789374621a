/*
 * Shows an open dialog with a preview beside Qt's own file list, and a small dialog that asks in
 * which of three formats to paste. Selecting a file only notes its path and marks the cached
 * preview stale; the next paint calls DrawPreview, which has EnsurePreview load the file through
 * LoadPreview if needed. The picture and its kind are then kept until the selection changes, so
 * repaints cost no file access. Choosing a file ends the open dialog with 1, cancelling it with 2.
 */
#include "document/ViewFileDialog.h"

#include "document/DocFileHeader.h"
#include "document/PartsArchive.h"
#include "image/DIB.h"
#include "image/PCD.h"
#include "image/PictureFiles.h"
#include "image/WMF.h"
#include "platform/File.h"

#include <QApplication>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <QBuffer>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QRadioButton>
#include <QSvgRenderer>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

// The preview area: the dialog draws into it.
class PreviewArea : public QWidget
{
public:
    PreviewArea(CViewFileDialog *dlg, QWidget *parent) : QWidget(parent), m_dlg(dlg)
    {
        setMinimumSize(180, 180);
    }

protected:
    // Painting can read the selected file, since DrawPreview loads a preview that is not there
    // yet.
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setPen(palette().color(QPalette::Mid));
        // QPainter draws a one-pixel outline one pixel past the given width and height, so without
        // the -1 the right and bottom edges would be clipped.
        p.drawRect(rect().adjusted(0, 0, -1, -1));
        // The frame's inside: 2 pixels in at the left and top, 3 at the
        // right and bottom.
        m_dlg->DrawPreview(p, rect().adjusted(2, 2, -3, -3));
    }

private:
    CViewFileDialog *m_dlg;
};

// Converts by writing a BMP into memory and letting Qt read it back. A failed write or an
// unreadable result gives a null image, which callers must test for.
QImage ImageOfDib(const CDIB &dib)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (dib.WriteBmp(buffer) != 0)
        return QImage();
    QImage img;
    img.loadFromData(bytes, "BMP");
    return img;
}

} // namespace

CViewFileDialog::CViewFileDialog(const QString &defaultExtension, const QString &fileName, Mode mode,
                                 const QString &filter, QWidget *parent)
    : ui::Dialog(parent), m_strFilter(filter.isEmpty() && mode == ImageMode ? ImageFilter() : filter), m_nMode(mode)
{
    ui::SetHoldsNoInput(this);
    setWindowTitle(QStringLiteral("開く"));
    auto *layout = new QHBoxLayout(this);
    m_files = new QFileDialog(this, Qt::Widget);
    // QDialog turns flags without a window type into Qt::Dialog, so Qt::Widget has to be set again
    // after construction, or the file list would open as a window of its own instead of sitting in
    // the layout.
    m_files->setWindowFlags(Qt::Widget);
    // A native dialog can't be embedded, and the search for "treeView" below needs Qt's own
    // widgets.
    m_files->setOption(QFileDialog::DontUseNativeDialog);
    m_files->setFileMode(QFileDialog::ExistingFile);
    m_files->setAcceptMode(QFileDialog::AcceptOpen);
    m_files->setNameFilters(NameFilters(m_strFilter));
    if (!defaultExtension.isEmpty())
        m_files->setDefaultSuffix(defaultExtension);
    if (!fileName.isEmpty())
        m_files->selectFile(fileName);
    layout->addWidget(m_files, 1);
    // The name column takes what the size, type and date columns leave, so
    // those show whole.
    if (auto *details = m_files->findChild<QTreeView *>(QStringLiteral("treeView"))) {
        QHeaderView *header = details->header();
        header->setStretchLastSection(false);
        header->setSectionResizeMode(0, QHeaderView::Stretch);
        for (int column = 1; column < header->count(); ++column)
            header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    }

    auto *side = new QVBoxLayout;
    m_check = new QCheckBox(QStringLiteral("ﾌﾟﾚﾋﾞｭｰ(&V):"), this);
    ui::SetControlId(m_check, 1372);
    // Ticked before toggled is connected, so this does not reach SetPreviewOn; the box and
    // m_bPreview have to start out agreeing.
    m_check->setChecked(true);
    m_frame = new PreviewArea(this, this);
    ui::SetControlId(m_frame, 1406);
    m_info = new QLabel(this);
    ui::SetControlId(m_info, 1119);
    side->addWidget(m_check);
    side->addWidget(m_frame, 1);
    side->addWidget(m_info);
    layout->addLayout(side);

    QObject::connect(m_check, &QCheckBox::toggled, this, [this](bool on) { SetPreviewOn(on); });
    QObject::connect(m_files, &QFileDialog::currentChanged, this, [this](const QString &p) { OnSelChange(p); });
    // The path is stored before the dialog ends, so it is ready for the caller. Cancelling leaves
    // m_strPath untouched.
    QObject::connect(m_files, &QFileDialog::fileSelected, this, [this](const QString &p) {
        m_strPath = p;
        EndDialog(1);
    });
    QObject::connect(m_files, &QFileDialog::rejected, this, [this]() { EndDialog(2); });
    resize(860, 480);
}

CViewFileDialog::~CViewFileDialog() = default;

void CViewFileDialog::SetInitialFolder(const QString &folder)
{
    if (!folder.isEmpty())
        m_files->setDirectory(folder);
}

QString CViewFileDialog::ImageFilter()
{
    // JPEG and TIFF files come under every spelling cameras and programs
    // give them; the pictures are told apart by their contents.
    return QStringLiteral("全てのイメージ|*.BMP;*.JPG;*.JPEG;*.JPE;*.PNG;*.TIF;*.TIFF;*.GIF;*.WMF;*.EMF;*.PCD;*.PDF|"
                          "ﾋﾞｯﾄﾏｯﾌﾟ (*.BMP)|*.BMP|JPEG (*.JPG;*.JPEG;*.JPE)|*.JPG;*.JPEG;*.JPE|PNG (*.PNG)|*.PNG|"
                          "TIFF (*.TIF;*.TIFF)|*.TIF;*.TIFF|"
                          "GIF (*.GIF)|*.GIF|ﾒﾀﾌｧｲﾙ (*.WMF;*.EMF)|*.WMF;*.EMF|Photo CD (*.PCD)|*.PCD|"
                          "PDF (*.PDF)|*.PDF||");
}

// Turns "name|patterns|name|patterns||" into Qt's form: "JPEG
// (*.JPG;*.JPEG;*.JPE)|*.JPG;*.JPEG;*.JPE" becomes "JPEG (*.JPG *.JPEG *.JPE)".
QStringList CViewFileDialog::NameFilters(const QString &filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList out;
    // A last name without patterns is dropped. The closing "||" splits into empty parts, and the
    // first empty name ends the list.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].isEmpty())
            break;
        QString patterns = parts[i + 1];
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        // The name often shows the patterns already; Qt wants them once, in
        // brackets at the end.
        QString name = parts[i];
        const qsizetype open = name.lastIndexOf(QLatin1Char('('));
        if (open > 0 && name.endsWith(QLatin1Char(')')))
            name = name.left(open).trimmed();
        // Both values go into one arg call, so a "%1" or "%2" inside the name is not replaced in
        // turn.
        out << QStringLiteral("%1 (%2)").arg(name, patterns);
    }
    return out;
}

int CViewFileDialog::LoadMetafilePreview(const QString &path, QImage &picture)
{
    CWMF wmf;
    // UnitsPerInch divides below, so a zero has to be turned away here.
    if (wmf.LoadFile(path) != CWMF::kOk || wmf.UnitsPerInch() == 0)
        return NoPreview;
    // The picture at screen resolution, as large as it would stand on the
    // screen, but never more than the preview could show of it.
    constexpr int64_t kScreenDpi = 96, kLongestSide = 1024;
    // Widened to 64 bits before subtracting, so that extreme bounds don't overflow; the absolute
    // value allows for bounds that run backwards.
    const int64_t w = std::llabs(int64_t(wmf.Bounds().right) - wmf.Bounds().left + 1);
    const int64_t h = std::llabs(int64_t(wmf.Bounds().bottom) - wmf.Bounds().top + 1);
    const int64_t longest = std::max<int64_t>({w, h, 1});
    int64_t dpi = kScreenDpi;
    // With 1000 units per inch and a longest side of 20000, 96 dpi would give 1920 pixels; the
    // resolution drops to 1024 * 1000 / 20000 = 51 dpi, about 1020 pixels. Very large pictures
    // could round down to 0, hence the floor of 1.
    if (longest * dpi / wmf.UnitsPerInch() > kLongestSide)
        dpi = std::max<int64_t>(1, kLongestSide * wmf.UnitsPerInch() / longest);
    MemBlock bits;
    CDIB dib;
    if (wmf.RenderToDib(int(dpi), int(dpi), bits) != CWMF::kOk || dib.Attach(bits) != 0)
        return NoPreview;
    picture = ImageOfDib(dib);
    return picture.isNull() ? NoPreview : Metafile;
}

int CViewFileDialog::LoadPreview(const QString &path, Mode mode, QImage &picture)
{
    // Cleared first, so a failure can't leave the previous file's picture with the caller.
    picture = QImage();
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists() || !info.isFile())
        return NoPreview;
    // Four characters hold the dot and a three-letter extension. A longer one loses its dot, as
    // "JPEG" does, and goes on to LoadPictureFile in image mode.
    const QString ext = path.right(4).toUpper();
    if (mode == ImageMode) {
        if (ext == QLatin1String(".WMF") || ext == QLatin1String(".EMF"))
            return LoadMetafilePreview(path, picture);
        CDIB dib;
        if (ext == QLatin1String(".PCD")) {
            // Photo CD pictures preview at 384 x 256 in full colour.
            MemBlock bits;
            if (CPCD().Load(bits, path, 2, 11) != 0 || dib.Attach(bits) != 0)
                return NoPreview;
        } else {
            int kind = 0;
            if (LoadPictureFile(path, dib, kind) != 0 || dib.IsEmpty())
                return NoPreview;
        }
        picture = ImageOfDib(dib);
        return picture.isNull() ? NoPreview : Image;
    }
    if (ext == QLatin1String(".PFA") || ext == QLatin1String(".PFB")) {
        // The picture the parts file keeps of its parts.
        QFile file(path);
        if (!OpenForReading(file))
            return NoPreview;
        std::unique_ptr<CDIB> thumb;
        // This runs inside a paint event, and exceptions must not travel through Qt's event
        // handling.
        try {
            thumb = PartsArchive::ReadFileThumbnail(file);
        } catch (const std::exception &) {
            return NoPreview;
        }
        if (!thumb || thumb->IsEmpty())
            return NoPreview;
        picture = ImageOfDib(*thumb);
        return picture.isNull() ? NoPreview : Image;
    }
    // The length test guards ext[3], as a very short path gives fewer than four characters.
    if (ext.size() == 4 && (ext.startsWith(QLatin1String(".VP")) || ext.startsWith(QLatin1String(".VL")))) {
        static const QString order = QStringLiteral("ET123456789ABCDF");
        const qsizetype at = order.indexOf(ext[3]);
        if (at < 0)
            return NoPreview;
        // Positions 2 to 4 are the digits 1 to 3: ".VP2" is found at 3 and counts as old without
        // being opened, ".VP7" at 8 goes on to its thumbnail, and ".VP0" is not found at all.
        if (at >= 2 && at <= 4)
            return OldDocument;
        std::unique_ptr<CDIB> thumb = ReadDocFileThumbnail(path);
        // A document without a usable thumbnail still gets its own kind, so DrawPreview can show
        // an icon rather than a blank face.
        if (!thumb)
            return DocumentWithoutPreview;
        picture = ImageOfDib(*thumb);
        return picture.isNull() ? DocumentWithoutPreview : Image;
    }
    return NoPreview;
}

void CViewFileDialog::OnSelChange(const QString &path)
{
    m_strCurrentPath = path;
    m_preview = QImage();
    // -1 means not loaded yet. Loading waits for the paint, and Qt merges pending updates, so
    // running quickly through the list need not load each file.
    m_nKind = -1;
    m_info->clear();
    m_frame->update();
}

void CViewFileDialog::SetPreviewOn(bool on)
{
    m_bPreview = on;
    // setChecked emits toggled, which calls this method again; the test ends that second call. The
    // cached picture stays, so switching off and on does not reload it.
    if (m_check->isChecked() != on)
        m_check->setChecked(on);
    m_frame->update();
}

int CViewFileDialog::EnsurePreview()
{
    if (!m_bPreview)
        return NoPreview;
    // A failed load is kept as well, so a bad file is not read again at each repaint. This relies
    // on the kinds being zero or more.
    if (m_nKind < 0) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        m_nKind = LoadPreview(m_strCurrentPath, m_nMode, m_preview);
        QApplication::restoreOverrideCursor();
        // The size is that of the loaded picture: for a metafile the rendered pixels, for
        // documents and parts files the thumbnail.
        if (m_nKind == Image || m_nKind == Metafile)
            m_info->setText(QStringLiteral("%1 × %2").arg(m_preview.width()).arg(m_preview.height()));
    }
    return m_nKind;
}

void CViewFileDialog::DrawPreview(QPainter &p, const QRect &rect)
{
    const QColor face = palette().color(QPalette::Button);
    const int kind = EnsurePreview();
    if (kind == NoPreview || (m_nMode == ImageMode && (kind == OldDocument || kind == DocumentWithoutPreview))) {
        p.fillRect(rect, face);
        return;
    }
    p.fillRect(rect, Qt::white);
    p.setPen(QColor(0xC0, 0xC0, 0xC0));
    p.drawRect(rect.adjusted(0, 0, -1, -1));
    const QRect inner = rect.adjusted(2, 2, -2, -2);
    if (kind == OldDocument || kind == DocumentWithoutPreview) {
        QSvgRenderer svg(kind == OldDocument ? QStringLiteral(":/icons/bitmap214.svg")
                                             : QStringLiteral(":/icons/bitmap202.svg"));
        const QSize size = svg.isValid() ? svg.defaultSize() : QSize(64, 64);
        const QRect at(inner.center() - QPoint(size.width() / 2, size.height() / 2), size);
        if (svg.isValid())
            svg.render(&p, at);
        return;
    }
    if (m_preview.isNull())
        return;
    // Pictures are only ever shrunk; smaller ones keep their size. In an inner area of 176 x 300,
    // a 384 x 256 picture becomes 176 x 117 and starts 91 pixels down.
    QSize size = m_preview.size();
    if (size.width() > inner.width() || size.height() > inner.height())
        size.scale(inner.size(), Qt::KeepAspectRatio);
    const QRect at(inner.left() + (inner.width() - size.width()) / 2, inner.top() + (inner.height() - size.height()) / 2,
                   size.width(), size.height());
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    p.drawImage(at, m_preview);
}

// ------------------------------------------------------------ paste mode

CPasteModeDialog::CPasteModeDialog(bool hasBitmap, bool hasMetafile, QWidget *parent)
    : ui::Dialog(parent), m_bBitmap(hasBitmap), m_bMetafile(hasMetafile)
{
    setWindowTitle(QStringLiteral("形式を選択"));
    auto *layout = new QVBoxLayout(this);
    auto *caption = new QLabel(QStringLiteral("貼り付けする形式を選択してください(&S)"), this);
    layout->addWidget(caption);
    auto *group = new QButtonGroup(this);
    // The row number is the value of m_nMode, so this order must match the id arrays in
    // OnInitDialog and OnOK.
    const struct {
        unsigned id;
        const char16_t *text;
    } rows[] = {{1304, u"オブジェクト"}, {1038, u"ビットマップ(DIB)"}, {1631, u"ピクチャ(WMF)"}};
    for (int i = 0; i < 3; ++i) {
        auto *b = new QRadioButton(QString::fromUtf16(rows[i].text), this);
        ui::SetControlId(b, rows[i].id);
        group->addButton(b, i);
        layout->addWidget(b);
        // The caption's mnemonic leads to the choices (without a buddy the
        // label would show the "&").
        if (i == 0)
            caption->setBuddy(b);
    }
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    QObject::connect(buttons, &QDialogButtonBox::accepted, this, [this] { OnOK(); });
    QObject::connect(buttons, &QDialogButtonBox::rejected, this, [this] { OnCancel(); });
    layout->addWidget(buttons);
}

// m_nMode has to be 0 to 2, as it indexes the ids unchecked. It should also name a format on
// offer, because a disabled button can still be checked.
bool CPasteModeDialog::OnInitDialog()
{
    ui::FindControl<QRadioButton>(this, 1038)->setEnabled(m_bBitmap);
    ui::FindControl<QRadioButton>(this, 1631)->setEnabled(m_bMetafile);
    ui::FindControl<QRadioButton>(this, std::array<unsigned, 3>{1304, 1038, 1631}[size_t(m_nMode)])->setChecked(true);
    return true;
}

// The button group lets one button be checked at a time, so at most one row matches; with none,
// m_nMode keeps its value.
void CPasteModeDialog::OnOK()
{
    for (int i = 0; i < 3; ++i)
        if (ui::FindControl<QRadioButton>(this, std::array<unsigned, 3>{1304, 1038, 1631}[size_t(i)])->isChecked())
            m_nMode = i;
    EndDialog(1);
}
