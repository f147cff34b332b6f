// ScreenFonts: the fonts the screens are laid out for, loaded from their files so that the
// screens do not depend on what else a machine has installed. The program names its fonts
// as it always has ("Courier", "MS Sans Serif"); each name is mapped here to the Liberation
// family metric-compatible with it (Debian's fonts-liberation), and only where that is
// missing to the best fixed-pitch or proportional font the font database offers.
#pragma once

#include <string>
#include <vector>

#include <QString>

// What the font loading found: the families the names map to, and one message when the
// Liberation fonts could not be loaded (empty when they were).
struct ScreenFontChoice {
  QString Monospaced;    // for "Courier", "Courier New", "System" and any fixed-pitch request
  QString Proportional;  // for "MS Sans Serif" and the dialog's texts
  std::string Problem;
};

// Folders searched for LiberationMono-*.ttf and LiberationSans-*.ttf, in order: the
// folders of Debian's fonts-liberation and fonts-liberation2.
std::vector<std::string> DefaultScreenFontFolders();

// Loads the fonts from the first folder holding them (into the application's font
// database; call once a QGuiApplication exists). Tests pass their own folders.
ScreenFontChoice LoadScreenFonts(const std::vector<std::string>& folders);

// The choice made for this program: loaded from the default folders on first use.
const ScreenFontChoice& ScreenFonts();

// The family drawn for a font name the program uses (Windows code page name).
QString ScreenFontFamily(const std::string& name);
