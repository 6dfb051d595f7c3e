#pragma once
// The About window: the program's icon, its name, the version with its build, the copyright and
// the licence the program comes with (the first paragraph of the resources' "LICENSE" file; no
// line when there is none), and a Close button (Return and Escape close it too). The platform helper keeps one, brought forward when asked again.

#include "Client/Desktop/Sources/Models/UI/HVButton.h"
#include "Client/Desktop/Sources/Models/UI/HVPictureView.h"
#include "Client/Desktop/Sources/Models/UI/HVTextField.h"
#include "Client/Desktop/Sources/Models/UI/HVUIWindow.h"

#include <string>

class HVAboutWindowController : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    static constexpr double kWidth = 360;
    static constexpr double kHeight = 310;
    // The Close button's row along the bottom.
    static constexpr double kButtonRow = 40;
    static constexpr int kIconSide = 64;

    explicit HVAboutWindowController(const std::string& resourceFolder);
    void* cast(YClassName name) const override;

    void showWindow();
    HVUIWindow* window() const { return m_window.get(); }
    HVPictureView* iconView() const { return m_icon.get(); }
    HVTextField* nameField() const { return m_name.get(); }
    HVTextField* versionField() const { return m_version.get(); }
    HVTextField* copyrightField() const { return m_copyright.get(); }
    HVTextField* licenceField() const { return m_licence.get(); }
    HVButton* closeButton() const { return m_close.get(); }

    // "Version 1.2.3 (build 45)".
    static YSmartPtr<YString> versionText(const char* shortVersion, const char* build);
    // The file's first paragraph, its lines joined; empty for a missing or empty file.
    static std::string licenceText(const std::string& path);
    // The program's icon: a screen on its stand, in the program's blue.
    static YSmartPtr<HVImage> programIcon(int side);

private:
    YSmartPtr<HVTextField> label(YRect frame, double fontSize, bool bold);

    YSmartPtr<HVUIWindow> m_window;
    YSmartPtr<HVPictureView> m_icon;
    YSmartPtr<HVTextField> m_name;
    YSmartPtr<HVTextField> m_version;
    YSmartPtr<HVTextField> m_copyright;
    YSmartPtr<HVTextField> m_licence;
    YSmartPtr<HVButton> m_close;
};
