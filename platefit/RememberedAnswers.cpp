/*
 * Carries the observer's four answers between the measurement and an INI file. Both directions
 * build their keys with Key, so a name changed on one side only would lose that answer. The file
 * side is UTF-8 and the measurement's texts are in the Windows code page, so loading and saving
 * convert in opposite directions.
 */
#include "platefit/RememberedAnswers.hpp"

#include <QSettings>
#include <QString>

#include "astro/Vectors.hpp"
#include "terminal/ConsoleTerminal.hpp"

namespace {

QString Key(const char* name) { return QStringLiteral("observer/") + QString::fromLatin1(name); }

bool HasControlCharacter(const std::string& text) {
  for (const char c : text) {
    // Where char is signed, bytes from 0x80 up are negative and would pass for control characters,
    // which would refuse names with umlauts or a degree sign.
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) return true;
  }
  return false;
}

}  // namespace

std::string DefaultAnswersFile() {
  return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("moon-parallax"), QStringLiteral("platefit"))
      .fileName()
      .toStdString();
}

void LoadRememberedAnswers(const std::string& file, Measurement& m) {
  const QSettings settings(QString::fromStdString(file), QSettings::IniFormat);
  const auto text = [&settings](const char* name, std::string& into, bool angle) {
    if (!settings.contains(Key(name))) return;
    // At most what an answer holds; the file may have been edited by hand.
    const std::string value = DosToWin(settings.value(Key(name)).toString().left(200).toStdString());
    // Each answer is judged by itself: a refused one keeps what m held, and the others are still
    // taken. A line break let through in the name would split a line of the results file.
    if (HasControlCharacter(value)) return;
    if (angle && !ParseAngle(value).Ok) return;
    into = value;
  };
  text("name", m.ObserverName, false);
  text("place", m.LocationName, false);
  text("latitude", m.LatitudeText, true);
  text("longitude", m.LongitudeText, true);
}

bool SaveRememberedAnswers(const std::string& file, const Measurement& m) {
  QSettings settings(QString::fromStdString(file), QSettings::IniFormat);
  settings.setValue(Key("name"), QString::fromStdString(WinToDos(m.ObserverName)));
  settings.setValue(Key("place"), QString::fromStdString(WinToDos(m.LocationName)));
  settings.setValue(Key("latitude"), QString::fromStdString(WinToDos(m.LatitudeText)));
  settings.setValue(Key("longitude"), QString::fromStdString(WinToDos(m.LongitudeText)));
  // setValue only changes the values in memory; sync writes them out now, so that the status read
  // next includes a failed write.
  settings.sync();
  return settings.status() == QSettings::NoError;
}
