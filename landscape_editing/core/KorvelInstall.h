#pragma once

#include <string>

// Where Korvel finds the simulator: "InstallDir" under "\Software\Tarvik3".
struct TKorvelInstall {
    bool KeyOpened = false;    // the registry key opened (it is created when missing)
    std::string InstallFolder; // "InstallDir" with a trailing delimiter; empty without a key
    bool Valid = false;        // the folder exists and holds "Tarvik.exe"
};

TKorvelInstall FindKorvelInstall();

// True when folder exists and holds the simulator's executable.
bool InstallFolderValid(const std::string& folder);

extern const char* const kMissingInstallMessage;

// The main window's caption, "Tarvik Korvel v" and the program version; also the caption of
// the -hash job's reports.
std::string KorvelCaption();
