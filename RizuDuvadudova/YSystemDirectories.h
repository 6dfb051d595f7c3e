#pragma once
// The user's and the application's well-known folders. The back end is made by the class factory
// under "YSystemDirectories"; every answer is a new string or null.

#include "RizuDuvadudova/YObject.h"

class YClassFactory;
class YString;

class YSystemDirectories : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    void* cast(YClassName name) const override;

    // A new instance of the registered back end; null when none is registered.
    static YSmartPtr<YSystemDirectories> instance();
    static YSmartPtr<YSystemDirectories> instanceWithFactory(YClassFactory* factory);

    // The running program's file.
    virtual YSmartPtr<YString> executablePath() const;
    // The documents folder with "/" appended.
    virtual YSmartPtr<YString> documentsDirectoryWithSeparator() const = 0;
    // The program's resources folder with "/" appended.
    virtual YSmartPtr<YString> resourcesDirectory() const = 0;
    // The application-support folder joined with the name, created when missing; null when it
    // cannot be made.
    virtual YSmartPtr<YString> applicationSupportDirectory(const YString* folderName) const = 0;
    virtual YSmartPtr<YString> logsDirectory() const;
    virtual YSmartPtr<YString> cachesDirectory() const;
    virtual YSmartPtr<YString> temporaryDirectory() const;
    // Where removable volumes are mounted.
    virtual YSmartPtr<YString> volumesDirectory() const;
    virtual YSmartPtr<YString> homeDirectory() const = 0;
    // The home folder of the user's account, whatever the environment says.
    virtual YSmartPtr<YString> userHomeDirectory() const;
    virtual YSmartPtr<YString> desktopDirectory() const = 0;
    virtual YSmartPtr<YString> downloadsDirectory() const = 0;
    virtual YSmartPtr<YString> documentsDirectory() const;
    virtual YSmartPtr<YString> musicDirectory() const;
    virtual YSmartPtr<YString> picturesDirectory() const;
    virtual YSmartPtr<YString> moviesDirectory() const;

protected:
    YSystemDirectories() = default;
};
