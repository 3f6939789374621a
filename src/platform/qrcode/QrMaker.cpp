/*
 * Keeps the data and settings of one QR symbol and, on demand, turns them into modules and painted
 * rectangles. Drawing encodes afresh, so later settings take effect without a separate trial, then
 * merges dark modules into runs and maps them onto the target rectangle.
 */
#include "platform/qrcode/QrMaker.h"

#include "platform/barcode/SymbolFill.h"

#include <QTransform>

void QrMaker::SetText(std::string text)
{
    m_data = std::move(text);
    m_binary = false;
}

void QrMaker::SetBytes(std::vector<uint8_t> bytes)
{
    m_data.assign(bytes.begin(), bytes.end());
    m_binary = true;
}

int QrMaker::Generate()
{
    // The maker counts models from 1 and the encoder from 0, so 2 here becomes kModel2 (1).
    m_result = qr::Encode(m_data, m_binary, m_model - 1, m_level, m_version, m_symbol);
    // A raised version is kept, so the next symbol starts from it even when its data is shorter.
    if (m_result == qr::kOk)
        m_version = m_symbol.version;
    return m_result;
}

int QrMaker::Draw(Dc &dc, const QRectF &rect)
{
    if (Generate() != qr::kOk)
        return 0;
    const int q = m_quiet > 0 ? m_quiet : 0;
    const int w = m_symbol.width;
    const int n = w + 2 * q;
    // Modules in symbol units of one module, turned about the symbol centre,
    // scaled onto the rectangle.
    std::vector<QRectF> dark;
    dark.reserve(size_t(w) * size_t(w) / 2);
    for (int y = 0; y < w; ++y) {
        // Horizontal runs of dark modules become one rectangle each.
        for (int x = 0; x < w;) {
            if (!m_symbol.at(x, y)) {
                ++x;
                continue;
            }
            int e = x;
            while (e < w && m_symbol.at(e, y))
                ++e;
            dark.push_back(QRectF(q + x, q + y, e - x, 1));
            x = e;
        }
    }
    // Brings negative turns into 0 to 3 as well: -1 gives 3.
    const int turns = ((m_turns % 4) + 4) % 4;
    QTransform t = QTransform::fromTranslate(-n / 2.0, -n / 2.0);
    for (int i = 0; i < turns; ++i)
        t *= QTransform(0, -1, 1, 0, 0, 0); // a quarter counter-clockwise on the screen
    t *= QTransform::fromScale(rect.width() / n, rect.height() / n);
    t *= QTransform::fromTranslate(rect.center().x(), rect.center().y());
    FillSymbolRects(dc, t, dark);
    return 1;
}
