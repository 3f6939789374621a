#pragma once
// The about box: the program's name with its version, the paper of the
// active document, and (Shift or Ctrl with a double click on the icon) the
// folders the program runs in, for support.

#include "platform/ui/Dialog.h"

#include <array>
#include <cstdint>
#include <functional>

class QLabel;

// The fixed part of a program file's version resource: 52 bytes, kept as
// they are, with the version fields read from their offsets.
struct FixedFileVersion {
    static constexpr size_t kSize = 52;
    std::array<uint8_t, kSize> bytes{};

    uint32_t At(size_t offset) const
    {
        return uint32_t(bytes[offset]) | uint32_t(bytes[offset + 1]) << 8 | uint32_t(bytes[offset + 2]) << 16 |
               uint32_t(bytes[offset + 3]) << 24;
    }
    void Set(size_t offset, uint32_t v)
    {
        for (size_t i = 0; i < 4; ++i)
            bytes[offset + i] = uint8_t(v >> (8 * i));
    }
    uint32_t FileVersionMS() const { return At(8); }
    uint32_t FileVersionLS() const { return At(12); }
    uint32_t ProductVersionMS() const { return At(16); }
    uint32_t ProductVersionLS() const { return At(20); }

    // A record of product version a.b.c.d and file version a.b.c.d.
    static FixedFileVersion Make(const std::array<uint16_t, 4> &product, const std::array<uint16_t, 4> &file);
    // "Version %d.%02d.%d": the product's major number, ten times its minor
    // number plus its third, and the file's build.
    QString VersionText() const;
};

class CAboutDlg : public ui::Dialog
{
public:
    explicit CAboutDlg(QWidget *parent = nullptr);

    // Filled before the dialog runs.
    QString m_strPaper;      // "用紙名 : ..." or empty
    QString m_strVersion;    // the version text, empty when unknown
    QString m_strCurFolder;  // shown by the support click
    QString m_strExecFolder;

    bool OnInitDialog() override;
    // The support click: a double click with Shift or Ctrl inside the icon
    // (shrunk by 2 pixels on each side) shows the folders.
    bool HandleDoubleClick(QPoint at, Qt::KeyboardModifiers modifiers);

    QLabel *m_version = nullptr; // 1866
    QLabel *m_paper = nullptr;   // 1477
    QLabel *m_icon = nullptr;    // 1259

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override;
};
