#pragma once
// The QR symbol maker that the QR parts drive: settings are set one by one
// as properties, a trial makes the symbol and reports what it had to change,
// and drawing puts the symbol into a rectangle of a device context. It works
// in memory only.

#include "platform/qrcode/QrEncode.h"

#include <QRectF>

#include <string>
#include <vector>

class Dc;

class QrMaker
{
public:
    // Model as the maker counts it: 1 model 1, 2 model 2, 3 Micro QR.
    void SetModel(int model) { m_model = model; }
    void SetLevel(int level) { m_level = level; }
    void SetVersion(int version) { m_version = version; }
    // The version of the last symbol made (it is raised when the data needs it).
    int Version() const { return m_version; }
    // Quiet zone in modules (0: none).
    void SetQuietZone(int modules) { m_quiet = modules; }
    // Resolution (dots per inch) and cell size in dots at it: kept and read
    // back as set, since symbols are drawn to the rectangle they are given.
    void SetResolution(int dpi) { m_resolution = dpi; }
    int Resolution() const { return m_resolution; }
    void SetCellSize(int dots) { m_cellSize = dots; }
    int CellSize() const { return m_cellSize; }
    // Quarter turns counter-clockwise.
    void SetRotation(int quarterTurns) { m_turns = quarterTurns; }
    // Text data (code page 932) or binary data.
    void SetText(std::string text);
    void SetBytes(std::vector<uint8_t> bytes);
    // Result of the last trial or drawing: 0, or a negative qr::Result.
    int ResultCode() const { return m_result; }

    // Makes the symbol; the result code (also in ResultCode).
    int Generate();
    // Makes the symbol and draws it, quiet zone included, over the logical
    // rectangle (exact squares need a square rectangle). Positive on success;
    // 0 with the result code set when the symbol cannot be made.
    int Draw(Dc &dc, const QRectF &logicalRect);
    // The symbol of the last successful trial or drawing.
    const qr::Symbol &Symbol() const { return m_symbol; }

private:
    int m_model = 2;
    int m_level = 1;
    int m_version = 1;
    int m_quiet = 0;
    int m_resolution = 254;
    int m_cellSize = 1;
    int m_turns = 0;
    bool m_binary = false;
    std::string m_data;
    int m_result = 0;
    qr::Symbol m_symbol;
};
