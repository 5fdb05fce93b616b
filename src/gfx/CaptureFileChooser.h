#pragma once
// The file chooser of the captures: a save dialog that remembers the folder
// and file name of the last choice (kept in the settings by its owner) and
// starts in the remembered folder, else the default one, else the program's.
#include "core/SettingsFile.h"

#include <string>

namespace shell {
class Window;
}

class CCaptureFileChooser {
public:
    CCaptureFileChooser() = default;
    ~CCaptureFileChooser() = default;
    CCaptureFileChooser(const CCaptureFileChooser&) = delete;
    CCaptureFileChooser& operator=(const CCaptureFileChooser&) = delete;

    // Makes the dialog: the settings folder when it exists, else the default
    // folder when it exists; the settings file name when it is a valid one.
    // Empty texts are not given. 1, or 0 when the dialog cannot be made.
    [[nodiscard]] int Create(const std::string& defaultFolder, const std::string& settingsFolder, shell::Window* parent,
        const std::string& defaultExtension, const std::string& filter, const std::string& settingsFileName);
    // Shows the dialog modally: 1 when a file was chosen, 2 otherwise (also
    // without a dialog). Only the first showing sets the initial folder.
    [[nodiscard]] int Show();
    // The chosen path, its file name (after the last separator) and its
    // folder (up to and including it); 1 when a file was chosen.
    [[nodiscard]] int GetPathName(std::string& out) const;
    [[nodiscard]] int GetFileName(std::string& out) const;
    [[nodiscard]] int GetFolder(std::string& out) const;
    // Drops the dialog and the strings: pending 1, chosen 0.
    void Release();

    bool HasDialog() const { return created_; }
    bool IsChosen() const { return chosen_ != 0; }
    const std::string& Folder() const { return folder_; }
    const std::string& FileName() const { return fileName_; }

private:
    bool created_ = false;
    std::string defaultExtension_, filter_;
    shell::Window* parent_ = nullptr;
    std::string folder_;   // empty: none
    std::string fileName_; // empty: none
    std::string chosenPath_;
    int pending_ = 1;
    int chosen_ = 0;
};

// The settings file the captures keep their choices in: the one in folder,
// else the running program's.
CSettingsFile OpenCaptureSettings(const std::string& folder);
