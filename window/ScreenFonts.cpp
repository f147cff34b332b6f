// The screens' fonts, loaded from their files.
#include "window/ScreenFonts.hpp"

#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QStringList>

#include "window/Surface.hpp"

namespace {

// Adds the font file to the application's database; the family it holds, or empty.
QString AddFontFile(const QString& path) {
  if (!QFile::exists(path)) return {};
  const int id = QFontDatabase::addApplicationFont(path);
  if (id < 0) return {};
  const QStringList families = QFontDatabase::applicationFontFamilies(id);
  return families.isEmpty() ? QString() : families.front();
}

// The family of the regular and bold files of one face in folder, when both load.
QString LoadFace(const QString& folder, const QString& face) {
  const QString regular = AddFontFile(folder + '/' + face + QStringLiteral("-Regular.ttf"));
  const QString bold = AddFontFile(folder + '/' + face + QStringLiteral("-Bold.ttf"));
  return !regular.isEmpty() && regular == bold ? regular : QString();
}

// The system's fixed-pitch font where Qt reports it as one, else the first installed family
// that is (a "monospace" such as Noto Sans Mono, with double-width signs, is not).
QString FixedPitchFallback() {
  const QString system = QFontInfo(QFontDatabase::systemFont(QFontDatabase::FixedFont)).family();
  if (QFontDatabase::isFixedPitch(system)) return system;
  for (const QString& family : QFontDatabase::families())
    if (QFontDatabase::isFixedPitch(family) && !QFontDatabase::isPrivateFamily(family)) return family;
  return system;
}

}  // namespace

std::vector<std::string> DefaultScreenFontFolders() {
  return {"/usr/share/fonts/truetype/liberation", "/usr/share/fonts/truetype/liberation2"};
}

ScreenFontChoice LoadScreenFonts(const std::vector<std::string>& folders) {
  ScreenFontChoice choice;
  for (const std::string& folder : folders) {
    const QString f = QString::fromStdString(folder);
    if (choice.Monospaced.isEmpty()) choice.Monospaced = LoadFace(f, QStringLiteral("LiberationMono"));
    if (choice.Proportional.isEmpty()) choice.Proportional = LoadFace(f, QStringLiteral("LiberationSans"));
  }
  if (choice.Monospaced.isEmpty() || choice.Proportional.isEmpty()) {
    if (choice.Monospaced.isEmpty()) choice.Monospaced = FixedPitchFallback();
    if (choice.Proportional.isEmpty())
      choice.Proportional = QFontInfo(QFontDatabase::systemFont(QFontDatabase::GeneralFont)).family();
    choice.Problem = "The fonts Liberation Mono and Liberation Sans were not found (install the "
                     "Debian package fonts-liberation); the screens are drawn with " +
                     choice.Monospaced.toStdString() + " instead and may look different.";
  }
  return choice;
}

const ScreenFontChoice& ScreenFonts() {
  static const ScreenFontChoice choice = LoadScreenFonts(DefaultScreenFontFolders());
  return choice;
}

QString ScreenFontFamily(const std::string& name) {
  if (name == "MS Sans Serif") return ScreenFonts().Proportional;
  if (name == "Courier" || name == "Courier New" || name == "System") return ScreenFonts().Monospaced;
  return FromCodePage(name);
}
