#pragma once
// How Kladdo presents itself, whatever the desktop's language: Qt's own texts
// (buttons, file dialogs, names of keys) in German, its icon, and the names
// the desktop finds it by.
class QIcon;

namespace kladdo {

// The title of the program's own message boxes.
inline constexpr const char* kProgramName = "Kladdo";

// Loads Qt's German translations from Qt's translations folder, once.
// False when they are not installed; Qt's texts then stay English.
bool LoadGermanQtTexts();

// The program's icon in several sizes, drawn from the SVG it ships.
QIcon ProgramIcon();

// Names and translations, before the first window exists. No display name
// is set: Qt would append it to every caption.
void SetUpApplication();

// Gives every window the program's icon. Once the first window is on the
// screen: the icon's pictures take longer to read than the window to map.
void ShowProgramIcon();

}  // namespace kladdo
