#pragma once
// The folders of a Linux desktop: the XDG base directories, the user's xdg-user-dirs file for
// desktop, documents, downloads and pictures, /proc/self/exe for the program.

#include "RizuDuvadudova/YSystemDirectories.h"

#include <string>

class YSystemDirectoriesLinux : public YSystemDirectories {
    Y_DECLARE_CLASS_NAME()
public:
    YSystemDirectoriesLinux() = default;
    void* cast(YClassName name) const override;

    // Registers this class as the "YSystemDirectories" implementation of the shared factory.
    static void registerClass();
    static YObject* create();

    // The folder of one line `XDG_<name>_DIR="..."` of the user-dirs text ("$HOME/" expanded);
    // empty when the text has no usable line for the name.
    static std::string userDirectoryFromText(const std::string& text, const std::string& name,
                                             const std::string& home);

    YSmartPtr<YString> executablePath() const override;
    YSmartPtr<YString> documentsDirectoryWithSeparator() const override;
    YSmartPtr<YString> resourcesDirectory() const override;
    YSmartPtr<YString> applicationSupportDirectory(const YString* folderName) const override;
    YSmartPtr<YString> logsDirectory() const override;
    YSmartPtr<YString> cachesDirectory() const override;
    YSmartPtr<YString> temporaryDirectory() const override;
    YSmartPtr<YString> volumesDirectory() const override;
    YSmartPtr<YString> homeDirectory() const override;
    YSmartPtr<YString> userHomeDirectory() const override;
    YSmartPtr<YString> desktopDirectory() const override;
    YSmartPtr<YString> downloadsDirectory() const override;
    YSmartPtr<YString> documentsDirectory() const override;
    // The user-dirs file's pictures folder; without one ~/Pictures where it exists, else null
    // (callers fall back to home, the file manager shows no Pictures share).
    YSmartPtr<YString> picturesDirectory() const override;

private:
    std::string home() const;
    std::string userDirectory(const char* name, const std::string& fallback) const;
};
