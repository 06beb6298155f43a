#pragma once

#include <QString>

#include <functional>
#include <optional>

namespace tallivo {

// What decides where the program folder is.
struct FolderInputs {
    QString dirOption;   // --dir, when given
    QString envDir;      // TALLIVO_DIR
    QString exeDir;      // the executable's folder
    QString xdgDataHome; // XDG_DATA_HOME
    QString home;        // HOME
};

// The program folder: --dir, else TALLIVO_DIR, else the executable's folder when it may be written and is not
// a system folder (the portable program of a build tree or a USB stick), else XDG_DATA_HOME/Tallivo, else
// HOME/.local/share/Tallivo (an installed package). As the XDG rule says, a relative XDG_DATA_HOME is passed
// over; without an absolute HOME there is no folder to choose (nothing: never one under wherever the program
// was started from).
std::optional<QString> chooseProgramFolder(const FolderInputs& in, const std::function<bool(const QString&)>& writable);

// The same from the real environment and file system.
std::optional<QString> chooseProgramFolder(const QString& dirOption, const QString& exeDir);

// Why no program folder could be chosen.
inline const QString kNoHomeText =
    QStringLiteral("Attenzione: impossibile stabilire la cartella dei dati: la variabile HOME non è impostata; "
                   "indicare --dir o TALLIVO_DIR.");

// True for folders the system keeps (/usr, /bin, /opt...): never a user's program folder.
bool isSystemFolder(const QString& dir);

// Where an installed package keeps what it gives a new program folder (/usr/share/tallivo beside /usr/bin).
QString sharedDataFolder(const QString& exeDir);

// Makes the program folder when missing and lays in it, when missing, the initial password store and the
// guide from the installation's shared folder. False when the folder cannot be made.
bool prepareProgramFolder(const QString& dir, const QString& sharedDir);

} // namespace tallivo
