#pragma once
// The base of the four form models: the item groups that more than one of them appends (VNC
// credentials and settings, the stored SSH host and RD gateway selectors, the cloud agent rows,
// the display-mode choice of a live HVP form) and the ordering and naming of display modes,
// which the viewer window's display menu uses as well.
//
// The models keep no state: every call reads the entry's current values. A condition on a key
// the entry does not have reads as false, and a key the entry cannot describe is still listed
// (the consumer asks the current submodel's formItemForKey and draws no row for it).

#include "Engine/ServerList/HVSettingsModelImpl.h"
#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YDictionary.h"
#include "RizuDuvadudova/YString.h"

#include <cstdint>
#include <initializer_list>

class HVSettingsModel;

class HVCommonModel : public HVSettingsModelImpl {
    Y_DECLARE_CLASS_NAME()
public:
    void* cast(YClassName name) const override;

    // "securityType", then the user name and password keys of the chosen security type.
    static void addVNCCredentialItems(HVSettingsModel* settings, YMutableArray* list);
    // The VNC entry's Settings rows for the kind; nothing for entries of other types.
    static void addVNCSettingsItems(HVSettingsModel* settings, YMutableArray* list, const YString* kind);
    // The choice of a stored SSH host ("sshServer" under "ssh.tunnelUID"), optionally under its
    // own top header and, when disabled, with the hint saying why.
    static void addSSHTunnelSelector(HVSettingsModel* settings, YMutableArray* list, bool disabled,
                                     bool withHeader, bool withHint);
    // The same for a stored RD gateway ("rdGatewayUID" under "rdpTsg.UID").
    static void addRDGatewaySelector(HVSettingsModel* settings, YMutableArray* list, bool disabled,
                                     bool withHeader, bool withHint);
    // The agent kind (not for HVP entries, which always talk to the agent) and the rows of the
    // chosen kind: the local agent's address and port, or the cloud computer's ID.
    static void addAgentItems(HVSettingsModel* settings, YMutableArray* list, bool machineUIDEditable);
    static void addMachineUIDItem(YMutableArray* list, bool disabled);
    // The "Desktop" section of the TV and mobile forms: size profile, custom size, scale.
    static void addDesktopSizeItems(HVSettingsModel* settings, YMutableArray* list);
    // A select of the modes of the display that the key ("hvp.display0ModeID" to
    // "hvp.display9ModeID") names; sorts that display's "modes" list in place. A key of another
    // form appends nothing.
    static void addDisplayModeSelect(const YString* key, HVSettingsModel* settings, YMutableArray* list);
    // The kinds of the forms shown during a running connection.
    static bool isLiveKind(const YString* kind);

    // -1 when a goes first, 1 when b does, 0 when they are equal in every field compared:
    // scale, physical width, physical height and refresh rate, all descending, then a
    // progressive mode before an interlaced one. A mode that is no dictionary reads as all zero.
    static int compareDisplayModes(const YObject* a, const YObject* b);
    static void sortDisplayModes(YMutableArray* modes);
    // "1080i"/"1080p", "720i"/"720p", else "<width>x<height>".
    static YSmartPtr<YString> resolutionName(int64_t width, int64_t height, bool interlaced);
    // The Retina form "<logical> Retina (<physical>)" for a scale above 1.5 on a Mac host, else
    // the resolution name of the logical size.
    static YSmartPtr<YString> displayModeTitle(const YDictionary* mode, bool isMac);

protected:
    HVCommonModel() = default;

    // Conditions read from the entry; an absent key never matches.
    static bool stringIs(const HVSettingsModel* settings, const char* key, const char* value);
    static bool connectionTypeIs(const HVSettingsModel* settings, const char* type);
    static bool agentKindIs(const HVSettingsModel* settings, const char* kind);
    static bool flagIsOn(const HVSettingsModel* settings, const char* key);
    static bool tunnelInUse(const HVSettingsModel* settings);
    static bool gatewayInUse(const HVSettingsModel* settings);
    static bool cloudAllowed();
    // The entry's remote display list; null for entries without one or a value that is no list.
    static YSmartPtr<YArray> displayList(const HVSettingsModel* settings);
    static uint64_t displayCount(const HVSettingsModel* settings);
    // The option's flag; false without a dictionary of options.
    static bool optionIsOn(const YObject* options, const char* name);
    static bool kindIs(const YString* kind, const char* name);

    // Plain keys, in order.
    static void addKeys(YMutableArray* list, std::initializer_list<const char*> keys);
    static YSmartPtr<YString> localized(const char* english, const char* comment);
    // Section headers and hints whose title and comment are given as English literals.
    static void addHeader(YMutableArray* list, const char* title, const char* comment, int64_t level,
                          HVSettingsModel* submodel, const char* iconID);
    static void addSectionHintText(YMutableArray* list, const char* text, const char* comment,
                                   const char* iconID);
    static void addHintText(YMutableArray* list, const char* text, const char* comment);
    static void addBoolItem(YMutableArray* list, const char* key, const char* title, const char* comment);
    // The HVP credential rows for "hvp.authType": a user name and password for system logon (or
    // no type), an access code alone, nothing for the types that ask for nothing. The comments
    // are the translators' notes of the form that shows them.
    struct HVPCredentialTexts {
        const char* passwordComment;
        const char* accessCodeComment;
        const char* passwordPromptComment;
        const char* accessCodePromptComment;
    };
    static void addHVPCredentialItems(HVSettingsModel* settings, YMutableArray* list,
                                      const HVPCredentialTexts& texts);
    // The RDP experience switches of the custom performance profile.
    static void addRDPExperienceKeys(YMutableArray* list);
    // The "Performance" section of the TV and mobile forms, where the codec switches belong to
    // the custom profile.
    static void addCompactRDPPerformanceItems(HVSettingsModel* settings, YMutableArray* list);
    // Both stored-host selectors under their own headers, each disabled (with its hint) while
    // the other way is in use.
    static void addTunnelAndGatewaySelectors(HVSettingsModel* settings, YMutableArray* list);
    // The keys of the "Advanced" RDP section of the TV and mobile forms and its note.
    static void addRDPAdvancedKeys(YMutableArray* list, const char* hintComment);

    // The user name and password keys of the entry's VNC security type; VeNCrypt's plain logon
    // only when asked for.
    static void addVNCSecurityKeys(HVSettingsModel* settings, YMutableArray* list, bool withPlainLogon);

private:
    static void addAppleServerKeys(HVSettingsModel* settings, YMutableArray* list, bool live);
    static void addGenericServerKeys(const YString* serverType, YMutableArray* list);
    static void addSelector(YMutableArray* list, const char* type, const char* key, bool disabled);
};
