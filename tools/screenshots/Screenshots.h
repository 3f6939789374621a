#pragma once
// screenshots: one program that writes a PNG of every window and dialog of the
// program, offscreen, for people to look at. Each window or dialog registers
// itself from a file of its own in this folder:
//
//   static void ShootPaperDialogs(screenshots::Shooter &shoot)
//   {
//       CPaperSelectDlg dlg(...);
//       shoot.Save("paper-select", &dlg);
//   }
//   static const screenshots::Registrar reg{"paper", &ShootPaperDialogs};
//
// A registration may save several pictures (a dialog in several states, a
// window with a menu open).

#include <QString>

class QWidget;
class QImage;

namespace screenshots {

class Shooter
{
public:
    explicit Shooter(QString outDir) : m_outDir(std::move(outDir)) {}
    // Shows the widget (offscreen), lets it lay itself out and paint, and
    // writes OUTDIR/<name>.png. Answers false when the file cannot be written.
    bool Save(const QString &name, QWidget *widget);
    // Writes a picture the caller made (a popup grabbed with its window).
    bool SaveImage(const QString &name, const QImage &image);
    int Failures() const { return m_failures; }
    int Written() const { return m_written; }

private:
    QString m_outDir;
    int m_failures = 0;
    int m_written = 0;
};

using ShootFn = void (*)(Shooter &shoot);

struct Registrar {
    Registrar(const char *group, ShootFn fn);
};

} // namespace screenshots
