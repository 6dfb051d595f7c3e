#pragma once
// The editing rules that the SSH tunnels and RD gateways panes of the preferences share: the
// table lists the server list's hosts plus, while a new host is edited, one row for it; one host
// is edited at a time, always on a private copy (or a new, unsaved host); the copy is checked
// when the user leaves the edit and written back to the server list only when it is valid and
// changed; an invalid copy holds the edit back with the "Incomplete settings" alert, whose
// "Continue Edit" (1) keeps it and "Discard Changes" (0) drops it. The pane supplies the form
// (its controls into the copy and back) and the server list calls of its kind.
//
// Log lines go under the window's tag "AppSettingsWnd", each with the pane's prefix ("SSH",
// "RDG"). Main thread only.

#include "Engine/ServerList/HVGatewaySettings.h"

#include <cstdint>
#include <functional>
#include <vector>

class HVServerList;
class HVTableView;
class HVUIWindow;

class HVPrefsHostEditor {
public:
    // What the selection answer takes for "no row": the last refused row is forgotten.
    static constexpr uint64_t kNoRow = 100500;

    struct Hooks {
        const char* prefix = "";         // "SSH"
        const char* noun = "";           // "tunnel": "SSH: adding tunnel."
        const char* newRowText = "";     // "New SSH Tunnel"
        const char* removeMessage = "";  // "Remove SSH Tunnel"
        // The server list's hosts of the pane's kind, in list order.
        std::function<YMutableArray*(HVServerList*)> storedHosts;
        std::function<YSmartPtr<HVGatewaySettings>(HVServerList*, const YString* uid)> lookup;
        std::function<void(HVServerList*, HVGatewaySettings*)> save;
        std::function<void(HVServerList*, const YString* uid)> remove;
        // A new host with the kind's defaults, over the server list's cloud-mirrored keychain.
        std::function<YSmartPtr<HVGatewaySettings>(HVServerList*)> makeNew;
        // The form from the edited host (or the idle form), and the form into the edited host.
        std::function<void()> updateControls;
        std::function<void()> updateSettings;
        // True when the form still shows what a new host starts with.
        std::function<bool()> isUntouched;
        // The first field takes the keyboard after an add.
        std::function<void()> focusFirstField;
    };

    // The server list and the refused row are the window's (shared by both panes).
    HVPrefsHostEditor(Hooks hooks, const YSmartPtr<HVServerList>* serverList, uint64_t* lastCheckedRow);

    void setTable(HVTableView* table) { table_ = table; }
    void setWindow(HVUIWindow* window) { window_ = window; }

    // The host under edit; null when nothing is edited.
    HVGatewaySettings* settings() const { return settings_.get(); }
    bool isEditing() const { return settings_; }
    // A host is edited and the server list has none of its UID.
    bool haveNewSettings() const;
    // The host a row shows: the stored one, or the edited copy for its own row and the extra row.
    YSmartPtr<HVGatewaySettings> settingsForRow(uint64_t row) const;
    int64_t numberOfRows() const;
    // The row's display text, the new-row text when it is empty; null past the rows.
    YSmartPtr<YString> rowText(int64_t row) const;
    // False when the row's host fails validation (drawn in the disabled text colour).
    bool rowIsValid(int64_t row) const;

    void startEdit(HVGatewaySettings* host);
    // True when the edit ended (dropped as untouched, or valid and stopped); false while the
    // alert asks, which then calls the completion with its answer.
    bool checkStopEdit(std::function<void(int64_t answer)> completion);
    void stopEdit();
    void add();
    void remove();
    // Drops the edit, shows the idle form and the table again and selects no row.
    void discard();
    // The table's selection rules; false answers nil (the refused row proposed again).
    bool selectionForProposal(std::vector<int64_t>* rows);
    void reloadTable();

private:
    HVServerList* serverList() const { return serverList_->get(); }
    void dropEdit();
    void log(const char* format, ...) const;
    void showIncompleteAlert(YMutableArray* errors, std::function<void(int64_t)> completion);
    std::function<void(int64_t)> selectionHandler(std::vector<int64_t> proposed);
    void selectRows(const std::vector<int64_t>& rows);

    Hooks hooks_;
    const YSmartPtr<HVServerList>* serverList_;
    uint64_t* lastCheckedRow_;
    YSmartPtr<HVGatewaySettings> settings_;
    HVTableView* table_ = nullptr;
    HVUIWindow* window_ = nullptr;
};
