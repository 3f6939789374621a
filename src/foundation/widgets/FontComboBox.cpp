/*
 * Draws a combo box whose entries show each face name in its own face, and fills that box from the
 * installed faces. EnumerateFonts or CopyFontList loads m_fonts first; the Fill methods then turn
 * those records into items, each carrying an Item in its user data. The list's delegate and
 * paintEvent both end in DrawItem, which takes ready pictures of the names from one FaceNameImages
 * store shared by all boxes. DrawFacesWhenIdle fills that store ahead of time in short timer
 * slices. All of this works only if the height and colour used ahead of time equal those DrawItem
 * asks for.
 */
#include "foundation/widgets/FontComboBox.h"

#include "foundation/widgets/FaceNameImageFile.h"
#include "platform/Codepage.h"
#include "platform/File.h"
#include "platform/SaveFile.h"

#include <QAbstractItemView>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionComboBox>
#include <QStyledItemDelegate>
#include <QStylePainter>
#include <QTimer>

#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_map>

namespace {

constexpr uint8_t kShiftJisCharset = 128;

// Values other than 0 and 1 let every character set through; AddFontItem relies on this by passing
// 2.
bool Accepts(int filter, uint8_t charset)
{
    if (filter == 0)
        return charset == kShiftJisCharset;
    if (filter == 1)
        return charset != kShiftJisCharset;
    return true;
}

// A face name drawn in its own face costs a font and the outlines of its
// letters, and opening a large Japanese face the first time costs up to
// tens of milliseconds: with every installed Japanese face listed, the
// first opening of the list took a third of a second. The names are drawn
// once per face, height and colour, kept for every box of the program and
// in the cache folder for the next start; a change of the installed faces
// starts the folder's names afresh.
class FaceNameImages
{
public:
    static FaceNameImages &shared()
    {
        static FaceNameImages images;
        return images;
    }
    void clear() { m_images.clear(); }
    // Empty when the face cannot be made.
    const QImage &get(const LOGFONT &face, int height, QRgb color)
    {
        // The key holds only face name, height and colour, for example "Name/16/4278190080" for
        // opaque black. Records that differ in weight or character set alone share one picture.
        std::string key = face.faceName();
        key += '/' + std::to_string(height) + '/' + std::to_string(color);
        auto it = m_images.find(key);
        if (it != m_images.end())
            return it->second;
        // Far more than any list shows; a long session with many heights
        // starts afresh rather than growing without end.
        if (m_images.size() > 4096)
            m_images.clear();
        const QString file = fileOf(key);
        // The order is memory, then the cache folder, then drawing. Only a freshly drawn picture
        // is written back, and a null one never reaches the folder.
        QImage image = file.isEmpty() ? QImage() : load(file, height);
        if (image.isNull()) {
            image = render(face, height, color);
            if (!file.isEmpty() && !image.isNull())
                save(image, file);
        }
        // A null image is stored too, so a face that cannot be made is not tried again at every
        // repaint. The reference survives later insertions into the map but not a clear, so
        // callers must finish with it before the next get().
        return m_images.emplace(std::move(key), std::move(image)).first->second;
    }

    static QString folder()
    {
        const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
        return base.isEmpty() ? QString() : QDir(base).filePath(QStringLiteral("vesk/face-names"));
    }

private:
    // Names the installed faces as a whole: a face added, removed or
    // renamed gives other file names.
    const QByteArray &faceSetStamp()
    {
        // Worked out once and kept, even across clear(): the file names follow the faces installed
        // when the first name was looked up. Hashing the whole records means that a change in any
        // field, or in their order, also gives new names.
        if (m_stamp.isEmpty()) {
            QCryptographicHash hash(QCryptographicHash::Sha1);
            for (const ENUMLOGFONT &f : fonts::installedFamilies()) {
                hash.addData(QByteArrayView(reinterpret_cast<const char *>(&f), sizeof f));
            }
            m_stamp = hash.result();
        }
        return m_stamp;
    }

    QString fileOf(const std::string &key)
    {
        const QString dir = folder();
        if (dir.isEmpty())
            return {};
        // The hash gives a file name of 40 hex digits whatever characters the face name holds; the
        // key itself contains slashes.
        QCryptographicHash hash(QCryptographicHash::Sha1);
        hash.addData(faceSetStamp());
        hash.addData(QByteArrayView(key.data(), qsizetype(key.size())));
        return QDir(dir).filePath(QString::fromLatin1(hash.result().toHex()) + QStringLiteral(".img"));
    }

    // The pixels as they are: reading an image format the first time costs
    // more than all the names together.
    static void save(const QImage &image, const QString &file)
    {
        QDir().mkpath(QFileInfo(file).path());
        // A failure only costs the next start the drawing again.
        QSaveFile out(file);
        // Without the commit, QSaveFile drops what was written and leaves any earlier file as it
        // was, so a failed write cannot leave half a picture.
        if (out.open(QIODevice::WriteOnly) && out.write(FaceNameImageBytes(image)) > 0)
            CommitSaveFile(out);
    }

    static QImage load(const QString &file, int height)
    {
        QFile in(file);
        // Far more than a name of the widest kept image.
        if (!OpenForReading(in) || in.size() > 8 * 1024 * 1024)
            return {};
        return FaceNameImageFromBytes(in.readAll(), height);
    }

    static QImage render(const LOGFONT &face, int height, QRgb color)
    {
        LOGFONT lf = face;
        // In a LOGFONT a positive height is that of the whole cell, ascent and descent together,
        // which is why the image below can be exactly height rows high. Width 0 keeps the face's
        // own proportions, and zero angles keep the name level.
        lf.lfHeight = height;
        lf.lfWidth = 0;
        lf.lfEscapement = lf.lfOrientation = 0;
        const Font font = Font::create(lf);
        if (font.isNull() || height <= 0)
            return {};
        const QString name = codepage::toUnicode(face.faceName());
        const int ascent = font.GetTextMetrics().tmAscent;
        const QPainterPath path = font.textPath(name, 0, ascent);
        const QRectF box = path.boundingRect();
        // One column is added for the soft right edge: a right end of 83.2 gives 84 + 1 = 85. An
        // empty outline gives 1, so the image is still not null, and a very long name is cut at
        // the widest size kept.
        const int width = std::clamp(int(std::ceil(std::max(box.right(), 0.0))) + 1, 1, kWidestFaceNameImage);
        QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillPath(path, QColor::fromRgba(color));
        return image;
    }

    std::unordered_map<std::string, QImage> m_images;
    QByteArray m_stamp;
};

// The 15 by 15 mark in front of outline faces: two overlapping T's.
const QPixmap &TrueTypeMark()
{
    // Built on the first call rather than at program start, because a QPixmap needs the
    // application object to exist.
    static const QPixmap mark = [] {
        QPixmap pm(15, 15);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        auto tee = [&p](int x, int y, QColor c) {
            p.fillRect(x, y, 8, 2, c);
            p.fillRect(x + 3, y, 2, 9, c);
        };
        tee(1, 1, QColor(128, 128, 128));
        tee(6, 5, QColor(0, 0, 0));
        return pm;
    }();
    return mark;
}

// A named entry has no face behind it, only its text. Of the faces, those with character set 0
// (ANSI), 1 (default) or Shift-JIS qualify; a symbol face, for instance, would show its name as
// pictures, so it is written in the box's font.
bool DrawnInItsFace(const CFontComboBox::Item &item)
{
    const uint8_t cs = item.font.lfCharSet;
    return item.kind != -1 && (cs == 0 || cs == 1 || cs == kShiftJisCharset);
}

class FaceItemDelegate : public QStyledItemDelegate
{
public:
    explicit FaceItemDelegate(CFontComboBox *box) : QStyledItemDelegate(box), m_box(box) {}
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        m_box->DrawItem(*painter, option.rect, index.row(), option.state & QStyle::State_Selected,
                        option.state & QStyle::State_Enabled, true);
        // Drawn after DrawItem, which fills the whole rectangle and would cover it.
        if (option.state & QStyle::State_HasFocus) {
            QStyleOptionFocusRect focus;
            focus.rect = option.rect;
            focus.state = option.state;
            m_box->style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, m_box);
        }
    }
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // The 20 pixels match the shift DrawItem gives a name in the list to leave room for the
        // mark. The fixed height is what DrawSomeFaces counts on when it prepares pictures.
        return {QStyledItemDelegate::sizeHint(option, index).width() + 20, m_box->m_nItemHeight};
    }

private:
    CFontComboBox *m_box;
};

} // namespace

CFontComboBox::CFontComboBox(QWidget *parent) : QComboBox(parent)
{
    setItemDelegate(new FaceItemDelegate(this));
}

void CFontComboBox::DrawFacesWhenIdle()
{
    // While a slice is still queued, setting the index back to 0 is enough, since that slice
    // starts from there; a second timer would run a second chain beside it.
    const bool waiting = !FacesDrawn();
    m_nextFaceToDraw = 0;
    if (!waiting)
        QTimer::singleShot(0, this, [this] { DrawSomeFaces(); });
}

void CFontComboBox::DrawSomeFaces()
{
    if (m_bPlainDrawing) {
        // The largest int makes FacesDrawn true however many items the box has.
        m_nextFaceToDraw = std::numeric_limits<int>::max();
        return;
    }
    // The list draws each name two pixels lower than its item, in the
    // list's text colour.
    const int height = m_nItemHeight - 2;
    // Height and colour must stay the same as DrawItem's for an enabled, unselected row, or the
    // pictures made here are never found: an item height of 18 gives 16 in both places. The
    // highlighted row and the closed box may need other pictures, which are made when first
    // painted.
    const QRgb color = palette().color(QPalette::Text).rgba();
    QElapsedTimer slice;
    slice.start();
    // The clock is read only between names, so one slow face can overrun the 8 milliseconds.
    // count() is read anew each time because the list may change between slices.
    while (m_nextFaceToDraw < count() && slice.elapsed() < 8) {
        const Item item = itemData(m_nextFaceToDraw++).value<Item>();
        if (DrawnInItsFace(item))
            FaceNameImages::shared().get(item.font, height, color);
    }
    // A zero timer lets waiting events run before the next slice, and passing this as context
    // drops the call if the box is destroyed first.
    if (!FacesDrawn())
        QTimer::singleShot(0, this, [this] { DrawSomeFaces(); });
}

void CFontComboBox::ForgetDrawnFaces()
{
    // Only the pictures in memory go; files in the cache folder stay and are read again at the
    // next request.
    FaceNameImages::shared().clear();
}

QString CFontComboBox::DrawnFacesFolder()
{
    return FaceNameImages::folder();
}

void CFontComboBox::DrawItem(QPainter &painter, const QRect &rect, int index, bool selected, bool enabled,
                             bool inList) const
{
    // Also covers the closed box with nothing selected, where currentIndex() is -1.
    if (index < 0 || index >= count())
        return;
    const Item item = itemData(index).value<Item>();
    const QPalette &pal = palette();
    const QColor back = selected  ? pal.color(QPalette::Highlight)
                        : enabled ? pal.color(QPalette::Base)
                                  : pal.color(QPalette::Button);
    const QColor text = selected  ? pal.color(QPalette::HighlightedText)
                        : enabled ? pal.color(QPalette::Text)
                                  : pal.color(QPalette::Disabled, QPalette::Text);
    painter.save();
    painter.setClipRect(rect);
    painter.fillRect(rect, back);
    const int margin = fontMetrics().averageCharWidth() / 2;
    const int x = rect.left() + margin + (inList ? 20 : 0);
    const QImage *image = nullptr;
    if (!m_bPlainDrawing && DrawnInItsFace(item)) {
        const QImage &named = FaceNameImages::shared().get(item.font, rect.height() - 2, text.rgba());
        // When no picture can be made, image stays null and the name is written in the box's own
        // font below.
        if (!named.isNull())
            image = &named;
    }
    if (image) {
        painter.drawImage(x, rect.top() + (rect.height() - image->height()) / 2, *image);
    } else {
        painter.setPen(text);
        painter.setFont(font());
        painter.drawText(QRect(x, rect.top(), rect.right() - x, rect.height()), Qt::AlignVCenter | Qt::AlignLeft,
                         codepage::toUnicode(item.font.faceName()));
    }
    if (inList && item.kind == 4) {
        const QPixmap &mark = TrueTypeMark();
        painter.drawPixmap(rect.left() + margin, rect.top() + (rect.height() - mark.height()) / 2, mark);
    }
    painter.restore();
}

void CFontComboBox::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    // Emptied so that the style has no text to write under the name DrawItem paints afterwards.
    option.currentText.clear();
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    DrawItem(painter, field, currentIndex(), false, isEnabled(), false);
}

bool CFontComboBox::EnumerateFonts()
{
    m_fonts = fonts::installedFamilies();
    // Names compare as code page 932 bytes, so ASCII names come before those starting with a
    // double-byte character. Records of equal name keep their order, which decides the one listed:
    // the first that passes the filter.
    std::stable_sort(m_fonts.begin(), m_fonts.end(), [](const ENUMLOGFONT &a, const ENUMLOGFONT &b) {
        return a.elfLogFont.faceName() < b.elfLogFont.faceName();
    });
    return !m_fonts.empty();
}

int CFontComboBox::FillFontList(bool shiftJisOnly)
{
    for (const ENUMLOGFONT &face : m_fonts)
        AddFontItem(face, shiftJisOnly);
    // Counts the faces held, not the items added; duplicates and filtered faces are included.
    return int(m_fonts.size());
}

int CFontComboBox::AddFontItem(const ENUMLOGFONT &face, bool shiftJisOnly)
{
    return AddFontItemByCharset(shiftJisOnly ? 0 : 2, &face, 4, nullptr);
}

int CFontComboBox::FillFontListByCharset(int filter, const char *entryText)
{
    // The entry text is used with filter 1 only. Items already in the box stay, so it comes first
    // only if the box was empty.
    if (filter == 1 && entryText)
        AddFontItemByCharset(filter, nullptr, -1, entryText);
    for (const ENUMLOGFONT &face : m_fonts)
        AddFontItemByCharset(filter, &face, 4, nullptr);
    return int(m_fonts.size());
}

int CFontComboBox::AddFontItemByCharset(int filter, const ENUMLOGFONT *face, int kind, const char *entryText)
{
    Item item;
    item.kind = kind;
    if (face) {
        // The name is compared with everything already in the box, named entries included. Named
        // entries themselves are added without this check.
        if (FindFaceName(face->elfLogFont.faceName()) >= 0 || !Accepts(filter, face->elfLogFont.lfCharSet))
            return -1;
        item.font = face->elfLogFont;
    } else {
        item.font.setFaceName(entryText ? entryText : "");
    }
    return AddItem(item);
}

int CFontComboBox::AddItem(const Item &item)
{
    addItem(codepage::toUnicode(item.font.faceName()), QVariant::fromValue(item));
    return count() - 1;
}

std::optional<CFontComboBox::Item> CFontComboBox::GetItemFont(int index) const
{
    if (count() == 0)
        return std::nullopt;
    if (index == -1) {
        index = currentIndex();
        // findText gives -1 when no item has that text, and max turns this into item 0.
        if (index < 0)
            index = std::max(0, findText(currentText()));
    }
    if (index < 0 || index >= count())
        return std::nullopt;
    return itemData(index).value<Item>();
}

std::string CFontComboBox::GetItemFaceName(int index) const
{
    if (index < 0 || index >= count())
        return {};
    return itemData(index).value<Item>().font.faceName();
}

int CFontComboBox::FindFaceName(const std::string &cp932Name) const
{
    for (int i = 0; i < count(); ++i)
        if (itemData(i).value<Item>().font.faceName() == cp932Name)
            return i;
    return -1;
}

int CFontComboBox::GetItemKind(int index) const
{
    // The index is not checked here: outside the list this reads a default Item, so callers must
    // pass an existing one.
    const Item item = itemData(index).value<Item>();
    if (item.kind == -1)
        return 2;
    return item.font.lfCharSet == kShiftJisCharset ? 0 : 1;
}

void CFontComboBox::ClearItems()
{
    // m_fonts is kept, so the box can be filled again with another filter without reading the
    // installed faces anew.
    clear();
}
